#!/usr/bin/env bash
# Regenerates every generated model file from the generators and their data
# in the working tree, in dependency order (later generators read the files
# earlier ones write). Usage: regenerate-models.sh [TREE]; TREE defaults to
# this checkout, and may be a scratch copy of it. The interpreter is
# $PYTHON, by default Debian's /usr/bin/python3 (the one
# tools/install-dependencies.sh gives sympy); the build's tests pass the
# build's Python3_EXECUTABLE (tests/python_checks.cmake, the same default).
set -euo pipefail
python=${PYTHON:-/usr/bin/python3}
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
tree=$(cd "$tree" && pwd)

# run <folder> <generator> [args...]: one generator, from its own folder.
run() {
  local folder=$1; shift
  echo "regenerate: $folder/$1" >&2
  (cd "$tree/$folder" && "$python" "$@")
}
# run_to <folder> <output> <generator>: a generator that prints its file.
run_to() {
  local folder=$1 output=$2; shift 2
  echo "regenerate: $folder/$1 > $output" >&2
  (cd "$tree/$folder" && "$python" "$@" >"$output.tmp" && mv "$output.tmp" "$output")
}

# Oskaril: slots and sections, the network system, the bus quantities, then
# the Jacobian chain (each range reads the links before it) and its assembly.
run models/oskaril/generator generate_oskaril.py
run models/oskaril/generator generate_network.py
run models/oskaril/generator generate_busquantities.py
run models/oskaril/generator/jacobian generate_chunks_01_18.py
run models/oskaril/generator/jacobian generate_chunks_19_36.py
run models/oskaril/generator/jacobian generate_chunks_37_44.py
run models/oskaril/generator/jacobian generate_chunks_45.py
run models/oskaril/generator/jacobian generate_chunks_46_47.py
run models/oskaril/generator/jacobian generate_chunks_48_49.py
run models/oskaril/generator/jacobian generate_chunks_50_67.py
run models/oskaril/generator/jacobian generate_chunks_68_75.py
run models/oskaril/generator/jacobian generate_assembly.py
# Pelmarest: the torn parts and Jacobians of its two nonlinear systems.
run_to models/pelmarest/generator ../generated/pelmarestsystem1.cpp generate_system1.py
run_to models/pelmarest/generator ../generated/pelmarestsystem2.cpp generate_system2.py
