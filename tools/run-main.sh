#!/usr/bin/env bash
# Builds every deliverable and simulates each FMU with its defaults through
# our host, printing where the results went and their last row.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-dependencies.sh"
# The 32-bit libraries first: FMUs of 32-bit deliverables carry them in
# binaries/linux32 beside the 64-bit build.
cmake -S "$top" -B "$top/build-32" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/tools/toolchain-i386.cmake" >/dev/null
cmake --build "$top/build-32" -j "$(nproc)" --target sim_deliverable_libraries >"$top/build-32.main.log" 2>&1 ||
  { tail -n 60 "$top/build-32.main.log"; exit 1; }
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIM_LINUX32_TREE="$top/build-32" >/dev/null
cmake --build "$top/build" -j "$(nproc)" >"$top/build.main.log" 2>&1 ||
  { tail -n 60 "$top/build.main.log"; exit 1; }
mkdir -p "$top/build/results"
status=0
for fmu in "$top"/build/deliverables/*/*.fmu; do
  [ -e "$fmu" ] || continue
  name=$(basename "$fmu" .fmu)
  echo "== $name"
  options=()
  # FMI 1.0 deliverables pack <name>_me.fmu and <name>_cs.fmu from one folder.
  folder=$(echo "$name" | tr 'A-Z' 'a-z')
  folder=${folder%_me}
  folder=${folder%_cs}
  [ -f "$top/deliverables/$folder/main-job.options" ] &&
    read -r -a options <"$top/deliverables/$folder/main-job.options"
  "$top/build/tools/fmuhost" "$fmu" --output-file "$top/build/results/$name.csv" "${options[@]}" ||
    status=1
  python3 "$top/tools/summarize-results.py" "$fmu" "$top/build/results/$name.csv" "${options[@]}" || status=1
done
exit $status
