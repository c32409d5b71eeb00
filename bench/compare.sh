#!/usr/bin/env bash
# Runs the benchmarks of docs/benchmarks.md for two Release trees side by side,
# alternating before and after, with the machine's load before each run.
# Usage: bench/compare.sh BEFORE_BUILD AFTER_BUILD [ROUNDS]
#   e.g. bench/compare.sh /tmp/main/build/release build/release 3
# Each tree needs src/catmerge and bench/bench_* (the bench sources of the
# after tree copied into the before tree, so that both run the same harness).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
before=$1 after=$2 rounds=${3:-3}
load() { echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"; }
for r in $(seq 1 "$rounds"); do
  for side in before after; do
    tree=${!side}
    echo "### round $r $side ($tree)"
    load
    bash "$here/one_hour.sh" "$tree/src/catmerge"
    load
    "$tree/bench/bench_main_scene" 2>/dev/null | grep -E "median|Minute"
    load
    "$tree/bench/bench_prefs" 2>/dev/null | grep -E "median|Unchanged|Naive"
    load
    "$tree/bench/bench_backend" 2>/dev/null | grep -E "^BM_"
    load
    "$tree/bench/bench_platform_net" 2>/dev/null | grep -E "^BM_"
    load
    bash "$here/wrk_backend.sh" "$tree/src/catmerge" 5 | grep -E "==|50%|90%|99%|Requests/sec|requests in|bad replies|Socket|Non-2xx"
  done
done
