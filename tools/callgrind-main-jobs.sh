#!/usr/bin/env bash
# Instructions of each main job (one whole host run per FMU with its
# main-job.options, as tools/run-main.sh runs it), counted by callgrind, with
# the share of CVODE's dense linear solves. A benchmark, not a test: run it
# after tools/run-main.sh (or a build of the FMUs and the host) with
#   bash tools/callgrind-main-jobs.sh [build folder] [FMU name ...]
# e.g. the Trevanet figures (co-simulation and model exchange in our host):
#   bash tools/callgrind-main-jobs.sh build Trevanet
# and every main job:
#   bash tools/callgrind-main-jobs.sh build
# The figures before a change come from the same command on a build of the
# commit before it (a second checkout or worktree, built with
# tools/run-main.sh).
# Columns: instructions of the whole run (millions), inclusive instructions
# of CVODE's dense solves (SUNLinSolSolve_Dense) and of its factorizations
# (SUNLinSolSetup_Dense). Trevanet, which has both interfaces, runs as
# co-simulation and as model exchange in our host. Results and callgrind
# files go to <build folder>/callgrind/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/main-job-options.sh"
build=$(cd "${1:-$top/build}" && pwd)
shift || true
command -v valgrind >/dev/null || { echo "callgrind-main-jobs: valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
out=$build/callgrind
mkdir -p "$out"
# Options name their input files relative to the checkout.
cd "$top"
inclusive() { # <callgrind file> <function>: its inclusive count, 0 if absent
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk -v f="$2" '$0 ~ ":"f" " || $0 ~ ":"f"$" { gsub(",", "", $1); print $1; exit }' | grep . || echo 0
}
run() { # <label> <fmu> <options...>
  local label=$1 fmu=$2; shift 2
  valgrind --tool=callgrind --callgrind-out-file="$out/$label.callgrind" \
    "$build/tools/fmuhost" "$fmu" --output-file "$out/$label.csv" "$@" >"$out/$label.out" 2>"$out/$label.log" ||
    { echo "$label: the run failed (see $out/$label.log)" >&2; return 1; }
  local total solve setup
  total=$(awk '/^summary:/ { print $2 }' "$out/$label.callgrind")
  solve=$(inclusive "$out/$label.callgrind" SUNLinSolSolve_Dense)
  setup=$(inclusive "$out/$label.callgrind" SUNLinSolSetup_Dense)
  awk -v l="$label" -v t="$total" -v s="$solve" -v u="$setup" \
    'BEGIN { printf "%-28s %10.1f %12.1f %12.1f\n", l, t / 1e6, s / 1e6, u / 1e6 }'
}
printf '%-28s %10s %12s %12s\n' "main job" "Minstr" "dense solve" "dense setup"
for fmu in "$build"/deliverables/*/*.fmu; do
  [ -e "$fmu" ] || continue
  name=$(basename "$fmu" .fmu)
  if [ $# -gt 0 ]; then
    wanted=0
    for w in "$@"; do [[ $name == "$w"* ]] && wanted=1; done
    [ $wanted -eq 1 ] || continue
  fi
  sim_main_job_options "$name"
  run "$name" "$fmu" "${main_job_options[@]}"
  # Trevanet has both interfaces: model exchange in our host too.
  [ "$name" = Trevanet ] && run "$name-model-exchange" "$fmu" "${main_job_options[@]}" --interface-type me
done
