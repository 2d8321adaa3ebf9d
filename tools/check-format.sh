#!/usr/bin/env bash
# Checks that the hand-written C++ follows .clang-format; the generated model
# files (models/*/generated/) are left to their generators. Usage:
#   check-format.sh [--fix] [TREE]
# With --fix the files are rewritten in place instead. Lists every file that
# differs, with the start of its difference, and fails if there is one.
set -uo pipefail
fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$tree" || exit 1
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing"; exit 1; }
mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h' | grep -v '^models/[^/]*/generated/')
[ ${#files[@]} -gt 0 ] || { echo "check-format: no C++ files found in $tree"; exit 1; }
if [ $fix -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(nproc)" clang-format -i --style=file
  exit $?
fi
# Fifty files a call: clang-format reports no change to make only when its
# output is the file; only a group with a change is looked at file by file.
status=0
for ((first = 0; first < ${#files[@]}; first += 50)); do
  group=("${files[@]:first:50}")
  clang-format --style=file --dry-run -Werror "${group[@]}" >/dev/null 2>&1 && continue
  for f in "${group[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "not formatted: $f"
      clang-format --style=file "$f" | diff -u "$f" - | sed -n '3,12p'
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "${#files[@]} hand-written C++ files follow .clang-format"
exit $status
