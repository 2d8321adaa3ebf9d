#!/usr/bin/env bash
# Builds the numerical libraries of the 32-bit tree with SSE2 arithmetic
# (-m32 -msse2 -mfpmath=sse), from Debian's source packages of the versions
# the 64-bit tree links: the double-precision reference LAPACK and BLAS, and
# SUNDIALS's CVODE. Debian's i386 archives compute in x87 extended
# precision: an exactly singular matrix then keeps a pivot of one unit in
# the last place, CVODE takes other steps, and the two trees part ways.
# Built once per machine and kept outside the checkout, in
#   ${SIM_I386_NUMERICS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sim-i386-numerics}
# (source/linear.cmake runs this script when the folder lacks them, and
# links from it): lapack-3.11.0-2/{liblapack.a,libblas.a} and an installed
# CVODE in sundials-6.4.1/usr/{include,lib/i386-linux-gnu}. Needs gfortran,
# gcc-multilib and cmake only: the objects go into static archives, the
# i386 Fortran runtime comes from libgfortran5:i386.
set -euo pipefail
lapack_version=3.11.0-2
lapack_upstream=3.11.0
sundials_version=6.4.1+dfsg1-3
sundials_upstream=6.4.1
dest=${SIM_I386_NUMERICS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sim-i386-numerics}
lapack_dest=$dest/lapack-$lapack_version
sundials_dest=$dest/sundials-$sundials_upstream
need_lapack=1
need_sundials=1
[ -f "$lapack_dest/liblapack.a" ] && [ -f "$lapack_dest/libblas.a" ] && need_lapack=0
[ -f "$sundials_dest/usr/include/sundials/sundials_config.h" ] && need_sundials=0
[ $need_lapack -eq 0 ] && [ $need_sundials -eq 0 ] && exit 0
command -v gfortran >/dev/null || { echo "build-i386-numerics: gfortran is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
# Each step's output goes to one log, shown only when a step fails.
log=$work/build.log
quiet() {
  "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "build-i386-numerics: failed: $*" >&2; exit 1; }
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
flags="-m32 -msse2 -mfpmath=sse -fPIC"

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
  # CVODE alone, static and position independent, with the 64-bit tree's
  # index size; installed into a staging folder that is moved into place.
  quiet cmake -S "$work/src/sundials-$sundials_upstream" -B "$work/sundials-build" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_INSTALL_PREFIX="$work/sundials-stage/usr" \
    -DCMAKE_INSTALL_LIBDIR=lib/i386-linux-gnu -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_ARKODE=OFF -DBUILD_CVODES=OFF -DBUILD_IDA=OFF \
    -DBUILD_IDAS=OFF -DBUILD_KINSOL=OFF -DBUILD_CVODE=ON -DEXAMPLES_ENABLE_C=OFF \
    -DEXAMPLES_INSTALL=OFF -DSUNDIALS_INDEX_SIZE=64 -DENABLE_MPI=OFF \
    -DBUILD_FORTRAN_MODULE_INTERFACE=OFF
  quiet cmake --build "$work/sundials-build" -j "$jobs"
  quiet cmake --install "$work/sundials-build"
  mkdir -p "$dest"
  rm -rf "$sundials_dest.tmp"
  cp -r "$work/sundials-stage" "$sundials_dest.tmp"
  rm -rf "$sundials_dest"
  mv "$sundials_dest.tmp" "$sundials_dest"
fi
echo "build-i386-numerics: libraries in $dest"
