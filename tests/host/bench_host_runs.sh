#!/usr/bin/env bash
# Callgrind instruction counts of whole host runs, one per deliverable with
# its main-job.options as tools/run-main.sh runs them, and how many of them
# go to unpacking the archive (inflating and checksums in zlib and libdeflate). A benchmark, not
# a test: it prints one line per run.
#
# Reproduce the figures (after tools/run-main.sh has built build/):
#   bash tests/host/bench_host_runs.sh                      # all runs below
#   bash tests/host/bench_host_runs.sh Brelmoor             # one run
#   HOST=/path/to/fmuhost bash tests/host/bench_host_runs.sh  # another build
# Each run is
#   valgrind --tool=callgrind build/tools/fmuhost <fmu> --output-file <csv> <options>
# with <options> from deliverables/<name>/main-job.options, run from the
# checkout (the options name their input files relative to it).
# Runs: Brelmoor, Pelmarest_cs (co-simulation), Oskaril, and on request
# Pelmarest_me, Quintarel, Trevanet.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
host=${HOST:-$top/build/tools/fmuhost}
out=${OUT:-$(mktemp -d)}
mkdir -p "$out"
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(Brelmoor Pelmarest_cs Oskaril)
cd "$top"
printf '%-14s %15s %15s\n' run instructions unpacking
for name in "${runs[@]}"; do
  fmu=$(ls "$top"/build/deliverables/*/"$name".fmu)
  folder=$(echo "$name" | tr 'A-Z' 'a-z')
  folder=${folder%_me}
  folder=${folder%_cs}
  options=()
  [ -f "deliverables/$folder/main-job.options" ] &&
    read -r -a options <"deliverables/$folder/main-job.options"
  valgrind --tool=callgrind --callgrind-out-file="$out/$name.callgrind" \
    "$host" "$fmu" --output-file "$out/$name.csv" "${options[@]}" \
    >"$out/$name.out" 2>"$out/$name.valgrind"
  total=$(sed -n 's/^summary: *//p' "$out/$name.callgrind")
  # Everything zlib and libdeflate spend: inflating and the checksums.
  unpack=$(callgrind_annotate --threshold=100 "$out/$name.callgrind" 2>/dev/null |
    awk '/libz\.so|libdeflate\.so/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
  printf '%-14s %15s %15s\n' "$name" "$total" "$unpack"
done
