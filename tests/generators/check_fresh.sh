#!/usr/bin/env bash
# Regenerates every generated model file into a scratch copy of the models
# and fails, naming each file and showing a unified diff (its first
# $max_lines lines; the whole diff stays beside the scratch copy), where the
# result differs from the files in the source tree: a generator or its data
# changed without its output, or the other way round. The interpreter is the
# regeneration script's ($PYTHON).
set -uo pipefail
source_tree=$1
scratch=$2
max_lines=${3:-200}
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
# committed/ is the source tree, regenerated/ the scratch copy.
relative() { sed -e "s|$scratch/|regenerated/|g" -e "s|$source_tree/|committed/|g"; }
diff -rq "$source_tree/models" "$scratch/models" -x __pycache__ 2>&1 | relative |
  sed -e 's/^/stale: /' >"$scratch.stale"
if [ ! -s "$scratch.stale" ]; then
  echo "every generated model file is what its generator writes"
  exit 0
fi
cat "$scratch.stale"
diff -ru "$source_tree/models" "$scratch/models" -x __pycache__ 2>&1 | relative >"$scratch.diff"
head -n "$max_lines" "$scratch.diff"
lines=$(wc -l <"$scratch.diff")
if [ "$lines" -gt "$max_lines" ]; then
  echo "... $((lines - max_lines)) more lines of the diff in $scratch.diff"
fi
exit 1
