#!/usr/bin/env bash
# Plays one scenario script through `catmerge run` on a fresh data folder.
# Usage: run_scenario.sh CATMERGE SCRIPT DATA_DIR
set -euo pipefail
bin=$1 script=$2 data=$3
rm -rf "$data"
mkdir -p "$data"
out="$data/output.jsonl"
# A script may name extra options of `catmerge run` on a line "#options: ...",
# e.g. "#options: --scene none" for the bare engine without the game.
read -r -a extra <<<"$(sed -n 's/^#options:[[:space:]]*//p' "$script" | head -n 1)"
if "$bin" run --data-dir "$data" --script "$script" "${extra[@]}" >"$out" 2>"$data/stderr.log"; then
  exit 0
fi
echo "scenario failed: $script" >&2
grep -n '"ok":false' "$out" >&2 || true
tail -n 20 "$data/stderr.log" >&2 || true
exit 1
