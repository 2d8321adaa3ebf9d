#!/usr/bin/env bash
# Regenerates every generated model file from the generators and their data
# in the working tree, in dependency order (later generators read the files
# earlier ones write). Usage: regenerate-models.sh [TREE]; TREE defaults to
# this checkout, and may be a scratch copy of it. The interpreter is
# $PYTHON, by default Debian's /usr/bin/python3 (the one
# tools/install-dependencies.sh gives sympy); the build's tests pass the
# build's Python3_EXECUTABLE (tests/python_checks.cmake, the same default).
#
# The generators run in a scratch copy of the tree's models/; only when
# every one of them has succeeded are the generated files that changed
# copied back, so a stop leaves the tree as it was (no output of an earlier
# generator changed, no partial file). $REGENERATE_ONLY, where set, names
# the generators to run (their paths from the tree, separated by spaces),
# still in this order: the data-edit checks run one family so.
set -euo pipefail
python=${PYTHON:-/usr/bin/python3}
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
tree=$(cd "$tree" && pwd)
only=" ${REGENERATE_ONLY:-} "

work=$(mktemp -d "${TMPDIR:-/tmp}/regenerate-models.XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -C "$tree" --exclude=__pycache__ -cf - models | tar -C "$work" -xf -

# selected <folder> <generator>: whether this run runs the generator.
selected() {
  [ "$only" = "  " ] || [[ "$only" == *" $1/$2 "* ]]
}
# run <folder> <generator> [args...]: one generator, from its own folder.
run() {
  local folder=$1; shift
  selected "$folder" "$1" || return 0
  echo "regenerate: $folder/$1" >&2
  (cd "$work/$folder" && "$python" "$@")
}
# run_to <folder> <output> <generator>: a generator that prints its file.
run_to() {
  local folder=$1 output=$2; shift 2
  selected "$folder" "$1" || return 0
  echo "regenerate: $folder/$1 > $output" >&2
  (cd "$work/$folder" && "$python" "$@" >"$output.tmp" && mv "$output.tmp" "$output")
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

# Every generator succeeded: the generated files that changed (or are new)
# go back into the tree, each whole; the others keep their times.
(cd "$work" && find models/*/generated -type f ! -name '*.tmp' ! -name '*.partial') |
  while IFS= read -r file; do
    if ! cmp -s "$work/$file" "$tree/$file"; then
      mkdir -p "$(dirname "$tree/$file")"
      cp "$work/$file" "$tree/$file.partial"
      mv "$tree/$file.partial" "$tree/$file"
    fi
  done
