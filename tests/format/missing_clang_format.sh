#!/usr/bin/env bash
# The layout check on a machine without clang-format: it must fail, saying
# what is missing, not pass over the files.
#   missing_clang_format.sh <check-format.sh> <tree>
check=${1:?check-format.sh}
tree=${2:?tree}
shell=$(command -v bash)
out=$(PATH=/nonexistent "$shell" "$check" "$tree" 2>&1)
status=$?
expected='check-format: clang-format is missing'
[ $status -eq 1 ] && [ "$out" = "$expected" ] && exit 0
echo "expected status 1 and \"$expected\", got status $status and \"$out\""
exit 1
