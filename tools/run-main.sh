#!/usr/bin/env bash
# Builds every deliverable's FMU and our host, and simulates each FMU with
# its defaults through the host, printing where the results went and their
# last row. Every phase prints one line when it starts. The trees and their
# options are those of tools/run-tests.sh (build-32/ and build/), so either
# command reuses what the other built; this one builds only the libraries,
# the FMUs and the host, not the tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/build-common.sh"
sim_install_dependencies
# The 32-bit libraries first: FMUs of 32-bit deliverables carry them in
# binaries/linux32 beside the 64-bit build.
sim_build "$top/build-32" "32-bit libraries" "$top/build-32.main.log" \
  "${sim_32bit_options[@]}" -- sim_deliverable_libraries
sim_build "$top/build" "FMUs and host" "$top/build.main.log" \
  "${sim_plain_options[@]}" -- sim_fmus fmuhost
mkdir -p "$top/build/results"
echo "== simulations: each FMU of build/deliverables/ with its defaults (results: build/results/)"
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
