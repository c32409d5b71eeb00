#!/usr/bin/env bash
# A second `catmerge run` on a data folder that a first run is using must fail
# at start with a message naming the folder, and change nothing in it: the
# first run goes on with its own values, and none of the second's are stored.
# Usage: second_run.sh CATMERGE WORK_DIR
set -euo pipefail
bin=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
data="$work/data"
fail() {
  echo "second_run: $*" >&2
  exit 1
}

# The first run reads its script from a FIFO, so it stays alive between lines.
mkfifo "$work/script"
"$bin" run --data-dir "$data" --script "$work/script" >"$work/first.jsonl" 2>"$work/first.err" &
first=$!
exec 3>"$work/script"
trap 'exec 3>&-; kill "$first" 2>/dev/null || true' EXIT
echo 'prefs set mine int 1' >&3
echo 'frames 1' >&3
# Each command answers one line: wait for both, so the store is open and written.
for _ in $(seq 1 300); do
  [ "$(wc -l <"$work/first.jsonl")" -ge 2 ] && break
  sleep 0.1
done
[ "$(wc -l <"$work/first.jsonl")" -ge 2 ] || fail "the first run did not answer"

# What is stored: every file but SQLite's shared-memory indexes (-shm), which any
# reader of a WAL database rewrites and which hold no data.
stored() { (cd "$data" && find . -type f ! -name '*-shm' -print0 | sort -z | xargs -0 sha256sum); }
before=$(stored)
code=0
printf 'prefs set other int 9\nframes 1\n' |
  "$bin" run --data-dir "$data" >"$work/second.jsonl" 2>"$work/second.err" || code=$?
after=$(stored)

[ "$code" -eq 2 ] || fail "the second run exited with $code, not 2 (could not start)"
[ -s "$work/second.jsonl" ] && fail "the second run ran commands: $(head -c 300 "$work/second.jsonl")"
grep -qF "$data" "$work/second.err" || fail "the error does not name the folder: $(cat "$work/second.err")"
[ "$before" = "$after" ] || fail "the second run changed the data folder"

echo 'prefs get other' >&3
echo 'prefs get mine' >&3
exec 3>&-
wait "$first" || fail "the first run failed: $(tail -n 5 "$work/first.err")"
trap - EXIT
tail -n 2 "$work/first.jsonl" | head -n 1 | grep -q '"exists":false' || fail "the second run's value was stored"
tail -n 1 "$work/first.jsonl" | grep -q '"value":1' || fail "the first run lost its value"
echo "second_run: ok ($(head -n 1 "$work/second.err"))"
