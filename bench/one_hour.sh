#!/usr/bin/env bash
# The one-hour run: plays bench/one_hour.cm through `catmerge run` on a fresh
# data folder and reports the wall time and the peak resident memory that
# /usr/bin/time measures. Goals: under 5 s and under 64 MB.
# Usage: bench/one_hour.sh [CATMERGE]   (default: build/rel/src/catmerge)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/rel/src/catmerge}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
/usr/bin/time -v "$bin" run --data-dir "$data/run" --script "$here/one_hour.cm" >"$data/out.jsonl" 2>"$data/time.txt" || {
  echo "the run failed:" >&2
  grep '"ok":false' "$data/out.jsonl" >&2 || true
  tail -n 30 "$data/time.txt" >&2
  exit 1
}
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$data/time.txt")
rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$data/time.txt")
user=$(sed -n 's/.*User time (seconds): //p' "$data/time.txt")
echo "wall ${wall}  user ${user} s  peak RSS $((rss / 1024)) MB (${rss} kB)"
