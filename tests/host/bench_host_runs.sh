#!/usr/bin/env bash
# Callgrind instruction counts of whole host runs, one per deliverable with
# its main-job.options as tools/run-main.sh runs them, and how many of them
# go to unpacking the archive (inflating and checksums in zlib and
# libdeflate). A benchmark, not a test: it prints one line per run.
#
# Reproduce the figures (after tools/run-main.sh has built build/):
#   bash tests/host/bench_host_runs.sh                        # the three below
#   bash tests/host/bench_host_runs.sh Brelmoor               # one run
#   bash tests/host/bench_host_runs.sh Pelmarest_me Quintarel Trevanet
#   HOST=/path/to/fmuhost bash tests/host/bench_host_runs.sh  # another build
#   OUT=folder bash tests/host/bench_host_runs.sh             # keep the files
# Each run is, from the checkout (the options name their input files
# relative to it),
#   valgrind --tool=callgrind build/tools/fmuhost <fmu> --output-file <csv> \
#     $(cat deliverables/<name>/main-job.options)
#
# Figures (Debian 12, valgrind 3.19, RelWithDebInfo; instructions, of them
# unpacking), before: the host that inflated every entry through zlib;
# after: only the description, resources/ and this platform's library,
# inflated by libdeflate:
#   run            before                  after
#   Brelmoor         26,185,351 (21.7M)     15,104,088 (11.2M)
#   Pelmarest_cs    304,172,450 (85.8M)    238,844,988 (22.9M)
#   Oskaril       1,055,930,015 (207.9M)   894,602,302 (52.4M)
#   Pelmarest_me    319,085,957 (85.8M)    253,756,582 (22.9M)
#   Quintarel       190,838,245 (23.1M)    179,092,872 (11.9M)
#   Trevanet      1,629,065,908 (25.6M)  1,616,039,805 (13.3M)
# What unpacking is left is the inflating of the one library each run
# loads (Brelmoor's 955 KB, Pelmarest's 1.9 MB, Oskaril's 5.3 MB).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/main-job-options.sh"
host=${HOST:-$top/build/tools/fmuhost}
if [ -n "${OUT:-}" ]; then
  out=$OUT
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(Brelmoor Pelmarest_cs Oskaril)
cd "$top"
printf '%-14s %15s %15s\n' run instructions unpacking
for name in "${runs[@]}"; do
  fmu=$(ls "$top"/build/deliverables/*/"$name".fmu)
  sim_main_job_options "$name"
  valgrind --tool=callgrind --callgrind-out-file="$out/$name.callgrind" \
    "$host" "$fmu" --output-file "$out/$name.csv" "${main_job_options[@]}" \
    >"$out/$name.out" 2>"$out/$name.valgrind"
  total=$(sed -n 's/^summary: *//p' "$out/$name.callgrind")
  # Everything zlib and libdeflate spend: inflating and the checksums.
  unpack=$(callgrind_annotate --threshold=100 "$out/$name.callgrind" 2>/dev/null |
    awk '/libz\.so|libdeflate\.so/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
  printf '%-14s %15s %15s\n' "$name" "$total" "$unpack"
done
