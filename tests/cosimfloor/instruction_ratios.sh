#!/usr/bin/env bash
# Instruction counts of the co-simulation's communication loop against the
# floor's bare CVODE loop, under callgrind: one run of each side per
# deliverable and step (the loops alone: cosimStepLoop and runLoop), their
# ratio, and the CVODE messages the co-simulation formatted.
#
#   tests/cosimfloor/instruction_ratios.sh <build tree> [names] [steps]
#
# names default to "Trevanet Quintarel Pelmarest", steps to
# "1e-2 1e-3 1e-4 1e-5". Runs in parallel, at most four at a time.
set -uo pipefail
tree=${1:?build tree}
names=${2:-Trevanet Quintarel Pelmarest}
steps=${3:-1e-2 1e-3 1e-4 1e-5}
bench=$tree/tests/cosimfloor/bench_cosim_floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # count <name> <step> <side> <loop>
  valgrind --tool=callgrind --callgrind-out-file="$work/$1-$2-$3.out" --collect-atstart=no \
    --toggle-collect="*$4*" "$bench" --only "$1" --step "$2" --reps 1 --side "$3" \
    >"$work/$1-$2-$3.log" 2>&1
}

jobs=0
for name in $names; do
  for step in $steps; do
    count "$name" "$step" cosim cosimStepLoop &
    count "$name" "$step" floor runLoop &
    jobs=$((jobs + 2))
    if [ $jobs -ge 4 ]; then wait; jobs=0; fi
  done
done
wait

total() { awk '/^summary:/ { print $2 }' "$1"; }
printf '%-10s %-6s %14s %14s %7s %9s\n' model step cosim floor ratio messages
for name in $names; do
  for step in $steps; do
    c=$(total "$work/$name-$step-cosim.out")
    f=$(total "$work/$name-$step-floor.out")
    m=$(awk '/CVODE messages formatted/ { print $NF }' "$work/$name-$step-cosim.log")
    printf '%-10s %-6s %14s %14s %7s %9s\n' "$name" "$step" "$c" "$f" \
      "$(awk -v c="$c" -v f="$f" 'BEGIN { if (f > 0) printf "%.4f", c / f; else print "-" }')" \
      "${m:--}"
  done
done
