#!/usr/bin/env bash
# tools/build-numerics.sh <i386|amd64>
#
# Builds the numerical libraries of one word size from Debian's source
# packages, so that both trees compute with the same code and the same
# flags: SUNDIALS's CVODE (both word sizes: Debian's amd64 archives are
# compiled without optimization, its i386 ones with x87 arithmetic), the
# double-precision reference LAPACK and BLAS (i386 only: the 64-bit tree
# links Debian's amd64 archives, built from the same source with SSE2
# arithmetic), and unpacks musl's portable C sources of the elementary
# functions, which mathlib/ compiles into each tree. All arithmetic is SSE2
# (-m32 -msse2 -mfpmath=sse on i386), without fused multiply-add
# (-ffp-contract=off) and without fast-math, so that every operation rounds
# as written, in either word size and on every x86 processor.
# Built once per machine and kept outside the checkout, in
#   i386:  ${SIM_I386_NUMERICS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sim-i386-numerics}
#   amd64: ${SIM_AMD64_NUMERICS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sim-amd64-numerics}
# (source/linear.cmake runs this script when the folder lacks them, and the
# trees link from it): lapack-3.11.0-2/{liblapack.a,libblas.a} (i386), an
# installed CVODE in sundials-6.4.1-r2/usr/{include,lib/<multiarch>} and
# musl's sources in musl-1.2.3-1/ (with obj/include/bits/alltypes.h for the
# word size). The folder names carry the recipe, so
# that a cache filled by an older recipe is built anew, not reused. Needs
# gcc (gcc-multilib for i386), gfortran for LAPACK, and cmake; on 2 cores
# of a busy machine about 20 s for amd64 and 1.5 to 3.5 minutes for i386
# (LAPACK).
set -euo pipefail
arch=${1:-}
case $arch in
  i386)
    dest=${SIM_I386_NUMERICS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sim-i386-numerics}
    flags="-m32 -msse2 -mfpmath=sse"
    multiarch=i386-linux-gnu
    musl_arch=i386 ;;
  amd64)
    dest=${SIM_AMD64_NUMERICS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sim-amd64-numerics}
    flags=""
    multiarch=x86_64-linux-gnu
    musl_arch=x86_64 ;;
  *) echo "usage: build-numerics.sh i386|amd64" >&2; exit 2 ;;
esac
# Position independent for the shared FMU libraries; contraction into fused
# multiply-add off, should a compiler or -march ever offer it.
flags="$flags -ffp-contract=off -fPIC"
lapack_version=3.11.0-2
lapack_upstream=3.11.0
sundials_version=6.4.1+dfsg1-3
sundials_upstream=6.4.1
musl_version=1.2.3-1
musl_upstream=1.2.3
# One build per word size at a time: tools/run-tests.sh starts the i386 one
# early, and the 32-bit tree's configure then waits for it here.
mkdir -p "$(dirname "$dest")"
exec 9>"$dest.lock"
flock 9
# LAPACK's folder keeps its first name: -ffp-contract=off, added since,
# changes no instruction there (the i386 and x86-64 baselines have no fused
# multiply-add to contract into).
lapack_dest=$dest/lapack-$lapack_version
# r2: -O3 -ffp-contract=off in both word sizes (r1, at -O2 and i386 only,
# was named sundials-6.4.1).
sundials_dest=$dest/sundials-$sundials_upstream-r2
musl_dest=$dest/musl-$musl_version
need_lapack=0
need_sundials=1
need_musl=1
if [ "$arch" = i386 ]; then
  need_lapack=1
  [ -f "$lapack_dest/liblapack.a" ] && [ -f "$lapack_dest/libblas.a" ] && need_lapack=0
fi
[ -f "$sundials_dest/usr/include/sundials/sundials_config.h" ] && need_sundials=0
[ -f "$musl_dest/obj/include/bits/alltypes.h" ] && need_musl=0
[ $need_lapack -eq 0 ] && [ $need_sundials -eq 0 ] && [ $need_musl -eq 0 ] && exit 0
if [ $need_lapack -eq 1 ]; then
  command -v gfortran >/dev/null || { echo "build-numerics: gfortran is missing" >&2; exit 1; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${SIM_NUMERICS_JOBS:-$(nproc)}
# Each step's output goes to one log, shown only when a step fails.
log=$work/build.log
quiet() {
  "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "build-numerics: failed: $*" >&2; exit 1; }
}
# install_folder <staging folder> <destination>: moved into place whole, so
# that an interrupted build leaves no half-filled folder that looks done.
install_folder() {
  mkdir -p "$dest"
  rm -rf "$2.tmp"
  cp -r "$1" "$2.tmp"
  rm -rf "$2"
  mv "$2.tmp" "$2"
}

# The source packages through apt with a private source list and state, so
# that the machine's apt configuration stays as it is.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/src"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
          -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" -qq)
quiet apt-get "${apt_opts[@]}" update

if [ $need_lapack -eq 1 ]; then
  (cd "$work/src" && quiet apt-get "${apt_opts[@]}" source --download-only "lapack=$lapack_version")
  tar -xzf "$work/src/lapack_$lapack_upstream.orig.tar.gz" -C "$work/src"
  top=$work/src/lapack-$lapack_upstream
  # Debian's amd64 options (-O2 -frecursive; -O0 for the few routines the
  # makefiles name) plus SSE2 arithmetic, position independent for the
  # shared FMU libraries.
  cat >"$top/make.inc" <<MAKE
SHELL = /bin/sh
FC = gfortran
FFLAGS = -O2 $flags -frecursive
FFLAGS_DRV = \$(FFLAGS)
FFLAGS_NOOPT = -O0 $flags -frecursive
AR = ar
ARFLAGS = cr
RANLIB = ranlib
TIMER = INT_ETIME
BLASLIB = $top/libblas.a
LAPACKLIB = $top/liblapack.a
MAKE
  quiet make -s -C "$top/BLAS/SRC" -j "$jobs" double
  quiet make -s -C "$top/SRC" -j "$jobs" double
  # The deprecated rank-revealing QR routines the runtime's solver uses.
  for f in dgeqpf dlatzm dtzrqf; do
    quiet gfortran -O2 $flags -frecursive -c "$top/SRC/DEPRECATED/$f.f" -o "$top/SRC/DEPRECATED/$f.o"
    ar cr "$top/liblapack.a" "$top/SRC/DEPRECATED/$f.o"
  done
  ranlib "$top/liblapack.a"
  mkdir -p "$lapack_dest"
  for a in libblas.a liblapack.a; do
    cp "$top/$a" "$lapack_dest/$a.tmp" && mv "$lapack_dest/$a.tmp" "$lapack_dest/$a"
  done
fi

if [ $need_sundials -eq 1 ]; then
  (cd "$work/src" && quiet apt-get "${apt_opts[@]}" source --download-only "sundials=$sundials_version")
  tar -xJf "$work/src/sundials_$sundials_upstream+dfsg1.orig.tar.xz" -C "$work/src"
  # CVODE alone, static and position independent, with the 64-bit index
  # size in both word sizes; -O3 (the dense solves are a third faster than
  # at -O2, with the same bits: no reassociation without fast-math).
  quiet cmake -S "$work/src/sundials-$sundials_upstream" -B "$work/sundials-build" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELEASE=-O3 -DCMAKE_INSTALL_PREFIX="$work/sundials-stage/usr" \
    -DCMAKE_INSTALL_LIBDIR=lib/$multiarch -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_ARKODE=OFF -DBUILD_CVODES=OFF -DBUILD_IDA=OFF \
    -DBUILD_IDAS=OFF -DBUILD_KINSOL=OFF -DBUILD_CVODE=ON -DEXAMPLES_ENABLE_C=OFF \
    -DEXAMPLES_INSTALL=OFF -DSUNDIALS_INDEX_SIZE=64 -DENABLE_MPI=OFF \
    -DBUILD_FORTRAN_MODULE_INTERFACE=OFF
  quiet cmake --build "$work/sundials-build" -j "$jobs"
  quiet cmake --install "$work/sundials-build"
  install_folder "$work/sundials-stage" "$sundials_dest"
fi

if [ $need_musl -eq 1 ]; then
  # The sources and headers only, with the one header musl's build
  # generates for the architecture: mathlib/ compiles the portable C files
  # of src/math it lists (never those of src/math/<arch>/, x87 on i386).
  (cd "$work/src" && quiet apt-get "${apt_opts[@]}" source --download-only "musl=$musl_version")
  tar -xzf "$work/src/musl_$musl_upstream.orig.tar.gz" -C "$work/src"
  m=$work/src/musl-$musl_upstream
  mkdir -p "$work/musl-stage/src"
  cp -r "$m/src/math" "$m/src/internal" "$m/src/include" "$work/musl-stage/src/"
  cp -r "$m/include" "$m/arch" "$m/COPYRIGHT" "$m/VERSION" "$work/musl-stage/"
  mkdir -p "$work/musl-stage/obj/include/bits"
  sed -f "$m/tools/mkalltypes.sed" "$m/arch/$musl_arch/bits/alltypes.h.in" "$m/include/alltypes.h.in" \
    >"$work/musl-stage/obj/include/bits/alltypes.h"
  install_folder "$work/musl-stage" "$musl_dest"
fi
echo "build-numerics: libraries in $dest"
