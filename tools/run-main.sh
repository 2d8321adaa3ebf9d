#!/usr/bin/env bash
# Builds every deliverable and simulates each FMU with its defaults through
# our host, printing where the results went and their last row.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-dependencies.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)" >"$top/build.main.log" 2>&1 ||
  { tail -n 60 "$top/build.main.log"; exit 1; }
mkdir -p "$top/build/results"
status=0
for fmu in "$top"/build/deliverables/*/*.fmu; do
  [ -e "$fmu" ] || continue
  name=$(basename "$fmu" .fmu)
  echo "== $name"
  options=()
  [ -f "$top/deliverables/$(echo "$name" | tr 'A-Z' 'a-z')/main-job.options" ] &&
    read -r -a options <"$top/deliverables/$(echo "$name" | tr 'A-Z' 'a-z')/main-job.options"
  "$top/build/tools/fmuhost" "$fmu" --output-file "$top/build/results/$name.csv" "${options[@]}" ||
    status=1
done
exit $status
