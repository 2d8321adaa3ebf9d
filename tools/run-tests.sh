#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite on both builds.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-dependencies.sh" || exit 1
jobs=$(nproc)

build() {  # build <dir> <cmake options...>
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1 ||
    { tail -n 60 "$dir.build.log"; return 1; }
}

mkdir -p "$top/build-sanitize" "$top/build"
echo "== sanitizer build"
build "$top/build-sanitize" -DSIM_SANITIZE=ON || exit 1
(cd "$top/build-sanitize" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j "$jobs" --output-on-failure --timeout 600) >"$top/build-sanitize.test.log" 2>&1
sanitize_status=$?
if [ $sanitize_status -ne 0 ]; then
  tail -n 80 "$top/build-sanitize.test.log"
  exit 1
fi
tail -n 3 "$top/build-sanitize.test.log"
echo "== plain build"
build "$top/build" || exit 1
cd "$top/build" && ctest -j "$jobs" --output-on-failure --timeout 600
