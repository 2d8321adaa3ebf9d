#!/usr/bin/env bash
# Regenerates every generated model file into a scratch copy of the models
# and fails, naming each file, where the result differs from the files in the
# source tree: a generator or its data changed without its output, or the
# other way round.
set -uo pipefail
source_tree=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/tools"
# The models folder holds every generator, its data and its output; the
# regeneration script is the only other file the generators need.
tar -C "$source_tree" --exclude=__pycache__ -cf - models | tar -C "$scratch" -xf - || exit 1
cp "$source_tree/tools/regenerate-models.sh" "$scratch/tools/" || exit 1
if ! bash "$scratch/tools/regenerate-models.sh" "$scratch" >"$scratch.log" 2>&1; then
  tail -n 30 "$scratch.log"
  echo "regeneration failed (log: $scratch.log)"
  exit 1
fi
find "$scratch/models" -name __pycache__ -prune -exec rm -rf {} +
status=0
while IFS= read -r line; do
  echo "stale: $line"
  status=1
done < <(diff -rq "$source_tree/models" "$scratch/models" -x __pycache__ 2>&1 |
         sed -e "s|$scratch/||g" -e "s|$source_tree/||g")
[ $status -eq 0 ] && echo "every generated model file is what its generator writes"
exit $status
