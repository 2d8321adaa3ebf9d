#!/usr/bin/env bash
# Builds every deliverable's FMU and our host, and simulates each FMU with
# its defaults through the host, printing where the results went and a short
# summary of each run (what was simulated, a few outputs with their units);
# the full results are in build/results/. Every phase prints one line when it starts. The trees and their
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
# Options name their input files relative to the checkout.
cd "$top"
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
  # The host's first line says where the rows went; its header and last row
  # stay in the run's .out file, the summary below says what they mean.
  if "$top/build/tools/fmuhost" "$fmu" --output-file "$top/build/results/$name.csv" "${options[@]}" \
      >"$top/build/results/$name.out"; then
    head -n 1 "$top/build/results/$name.out"
  else
    cat "$top/build/results/$name.out"
    status=1
    continue
  fi
  "${PYTHON:-/usr/bin/python3}" "$top/tools/summarize-results.py" "$fmu" "$top/build/results/$name.csv" "${options[@]}" || status=1
done
exit $status
