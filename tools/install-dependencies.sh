#!/usr/bin/env bash
# Installs the build and test dependencies on Debian 12 when they are missing.
set -euo pipefail
# CVODE is built from source (tools/build-numerics.sh, with gfortran for
# LAPACK; xz-utils unpacks the SUNDIALS source): Debian's libsundials-dev
# would bring MPI, PETSc and Trilinos, some 300 packages none of the trees
# uses. Recommended packages are left out for the same reason.
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev gfortran xz-utils
          liblapack-dev libblas-dev libpugixml-dev zlib1g-dev libdeflate-dev zip unzip locales binutils
          debootstrap libxml2-utils python3-scipy python3-sympy python3-numpy ccache clang-format)
# installed <package>[:<architecture>]: installed for that architecture
# (the machine's own by default) or for all. dpkg -s cannot tell: it refuses
# a name installed for both amd64 and i386 as ambiguous.
native=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} arch=$native
  [[ $1 == *:* ]] && arch=${1#*:}
  dpkg-query -W -f='${Architecture} ${db:Status-Abbrev}\n' "$name" 2>/dev/null |
    grep -qE "^($arch|all) ii"
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# The 32-bit tree: the multilib compiler and the i386 libraries (CVODE,
# LAPACK and BLAS of both trees come from tools/build-numerics.sh).
# qemu-user runs the 32-bit tests where the kernel cannot run i386 programs.
packages32=(g++-multilib libblas-dev:i386 liblapack-dev:i386 libgtest-dev:i386 libgmock-dev:i386
            libbenchmark-dev:i386 libpugixml-dev:i386 zlib1g-dev:i386 libdeflate-dev:i386 qemu-user)
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
foreign_added=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo_cmd dpkg --add-architecture i386
  foreign_added=1
fi
for p in "${packages32[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $foreign_added -eq 1 ]; then
  $sudo_cmd apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A kernel that cannot run i386 programs (no 32-bit support in this virtual
# machine) runs them through qemu's user-mode emulation, registered as the
# handler of i386 ELF files.
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1 && [ -x /usr/bin/qemu-i386 ]; then
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e $binfmt/register ] || $sudo_cmd mount -t binfmt_misc binfmt_misc $binfmt || true
  if [ -e $binfmt/register ] && [ ! -e $binfmt/qemu-i386 ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:' |
      $sudo_cmd tee $binfmt/register >/dev/null || true
  fi
fi
