#!/usr/bin/env bash
# Fuzzes one target for a bounded time from its seeds.
# Usage: run_fuzz.sh FUZZER SEED_DIR WORK_DIR SECONDS [LIBFUZZER OPTIONS...]
# New inputs go to WORK_DIR/corpus (the seeds stay as they are); a crash, a
# sanitizer report, a leak or a hang of one input leaves its input in WORK_DIR
# and fails the run. The last lines of the log show the run's figures.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
shift 4
rm -rf "$work"
mkdir -p "$work/corpus"
log="$work/fuzz.log"
if "$fuzzer" "$work/corpus" "$seeds" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/" "$@" >"$log" 2>&1; then
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' "$log" || true
  grep -E "^Done [0-9]+ runs" "$log" || true
  exit 0
fi
echo "fuzzer failed: $fuzzer (input and log in $work)" >&2
grep -n -m 1 -A 40 -E 'ERROR: |runtime error|==[0-9]+==' "$log" >&2 || tail -n 60 "$log" >&2
exit 1
