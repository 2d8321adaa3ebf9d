#!/usr/bin/env bash
# Installs a Debian 11 (bullseye, glibc 2.31) root with its C compiler and
# its 32-bit C library, in which the old-system tests build their driver
# and whose loaders run it against the packed FMUs. Made once per machine
# with debootstrap (needs root) and kept outside the checkout, in
#   ${SIM_BULLSEYE_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/sim-bullseye-root}
# The packages come from the Debian mirror apt is configured with. Prints
# the root's folder; fails with a message that says why when it cannot
# make it (never leaves a half-made root behind).
set -euo pipefail
dest=${SIM_BULLSEYE_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/sim-bullseye-root}
ready=$dest/.sim-root-complete
fail() { echo "build-bullseye-root: $*" >&2; exit 1; }

# Tests that start together wait for the one that installs.
mkdir -p "$(dirname "$dest")"
exec 9>"$dest.lock"
flock 9
if [ -f "$ready" ]; then
  echo "$dest"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || fail "installing the Debian 11 root needs root (debootstrap, chroot); run once as root or set SIM_BULLSEYE_ROOT to a made root"
command -v debootstrap >/dev/null || fail "debootstrap is missing (tools/install-dependencies.sh installs it)"

# The first Debian archive apt knows (one-line or deb822 sources).
mirror=${SIM_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ' || true)
  mirror=${mirror:-http://deb.debian.org/debian}
fi

started=$(date +%s)
work=$dest.partial
rm -rf "$work"
log=$dest.install.log
# minbase and the compiler; gcc-multilib brings the i386 C library (biarch,
# /lib32) and its development files.
if ! debootstrap --variant=minbase --include=gcc,libc6-dev,gcc-multilib \
     bullseye "$work" "$mirror" >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  rm -rf "$work"
  fail "debootstrap of Debian 11 from $mirror failed (is the mirror reachable?); log: $log"
fi
# Its links are absolute, so they are followed inside the root.
for file in lib64/ld-linux-x86-64.so.2 lib32/ld-linux.so.2 usr/bin/gcc; do
  chroot "$work" test -e "/$file" || { rm -rf "$work"; fail "the new root lacks /$file"; }
done
rm -rf "$work/var/cache/apt/archives"/*.deb
rm -rf "$dest"
mv "$work" "$dest"
touch "$ready"
echo "build-bullseye-root: made $dest from $mirror in $(( $(date +%s) - started )) s" >&2
echo "$dest"
