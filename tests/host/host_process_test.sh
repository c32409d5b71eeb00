#!/usr/bin/env bash
# Whole-process checks of the host program that a script of line commands
# cannot make: a second process on a data folder in use, a store that cannot be
# written, signals, and the errors of a broken environment.
# Usage: host_process_test.sh CATMERGE WORK_DIR CASE
set -euo pipefail
bin=$1 work=$2 case=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() { echo "FAILED: $*" >&2; exit 1; }

# Starts `catmerge play` on a pipe that stays open; sets $play_pid and $play_in.
start_play() {
  local data=$1
  mkfifo "$work/play.in"
  "$bin" play --data-dir "$data" <"$work/play.in" >"$work/play.out" 2>"$work/play.err" &
  play_pid=$!
  exec {play_in}>"$work/play.in"
  for _ in $(seq 1 200); do
    if grep -q "catmerge play" "$data/catmerge.lock" 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  fail "play did not take its data folder: $(cat "$work/play.err")"
}

case "$case" in
second_process)
  start_play "$work/data"
  listing() { (cd "$work/data" && find . -newer "$work/play.in" -o -print | sort && cat catmerge.lock); }
  before=$(listing)
  for cmd in run play; do
    set +e
    "$bin" $cmd --data-dir "$work/data" </dev/null >"$work/$cmd.out" 2>"$work/$cmd.err"
    rc=$?
    set -e
    [ "$rc" -eq 2 ] || fail "a second $cmd exited $rc, not 2"
    grep -q "the data folder $work/data is in use by process $play_pid (catmerge play)" "$work/$cmd.err" ||
      fail "a second $cmd said: $(cat "$work/$cmd.err")"
  done
  # The embedded back end's storage is taken too: a separate back end on it is refused.
  set +e
  "$bin" backend --data-dir "$work/data/backend" </dev/null >"$work/backend.out" 2>"$work/backend.err"
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "a back end on the held storage exited $rc"
  grep -q "is in use by process $play_pid" "$work/backend.err" || fail "backend said: $(cat "$work/backend.err")"
  [ "$(listing)" = "$before" ] || fail "the refused processes changed the data folder"
  echo quit >&"$play_in"
  wait "$play_pid" || fail "play did not end cleanly"
  # Once the holder has gone, the folder is free.
  printf 'quit\n' | "$bin" run --data-dir "$work/data" >/dev/null 2>"$work/after.err" ||
    fail "the folder stayed taken: $(cat "$work/after.err")"
  ;;
sigterm)
  start_play "$work/data"
  echo "prefs set probe int 7" >&"$play_in"
  for _ in $(seq 1 100); do grep -q "probe" "$work/play.out" && break; sleep 0.05; done
  kill -TERM "$play_pid"
  set +e
  wait "$play_pid"
  rc=$?
  set -e
  [ "$rc" -eq 0 ] || fail "play ended with $rc after SIGTERM: $(cat "$work/play.err")"
  grep -q "SIGTERM: quitting cleanly" "$work/play.err" || fail "no clean quit: $(cat "$work/play.err")"
  # Quit callbacks ran (the board saves its date when the app quits) and the store holds the set value.
  printf 'prefs get probe\nexpect /result/value == 7\n' |
    "$bin" run --data-dir "$work/data" --scene none >"$work/check.out" 2>/dev/null || fail "$(cat "$work/check.out")"
  ;;
read_only_store)
  printf 'prefs set kept int 1\nquit\n' | "$bin" run --data-dir "$work/data" --scene none >/dev/null 2>&1
  chmod a-w "$work/data/prefs.db"
  as=()
  if [ "$(id -u)" -eq 0 ]; then
    # Root writes read-only files: run the store's owner as someone else.
    chown -R 65534:65534 "$work"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  fi
  set +e
  printf 'prefs set lost int 2\nadvance 10\nprefs get lost\n' |
    "${as[@]}" "$bin" run --data-dir "$work/data" --scene none >"$work/run.out" 2>"$work/run.err"
  rc=$?
  set -e
  [ "$rc" -eq 1 ] || fail "a run on a read-only store exited $rc: $(cat "$work/run.err")"
  grep -q "progress is NOT being saved: the preferences store $work/data/prefs.db cannot be written" "$work/run.err" ||
    fail "not reported: $(cat "$work/run.err")"
  grep -q "ending rather than losing more progress" "$work/run.err" || fail "went on: $(cat "$work/run.err")"
  # It ended after the retries: the command after the long advance never ran.
  if grep -q '"cmd":"prefs get"' "$work/run.out"; then fail "the run went on after giving up"; fi
  ;;
environment)
  expect_start_error() {
    local want=$1
    shift
    set +e
    "$@" </dev/null >"$work/env.out" 2>"$work/env.err"
    local rc=$?
    set -e
    [ "$rc" -eq 2 ] || fail "$* exited $rc"
    [ "$(wc -l <"$work/env.err")" -le 2 ] || fail "$* said more than a line: $(cat "$work/env.err")"
    grep -qF "$want" "$work/env.err" || fail "$* said: $(cat "$work/env.err")"
  }
  expect_start_error "the resources folder $work/nowhere does not exist" \
    "$bin" run --data-dir "$work/d1" --resources "$work/nowhere"
  touch "$work/file"
  expect_start_error "the data folder $work/file is a file, not a folder" "$bin" run --data-dir "$work/file"
  expect_start_error "the data folder $work/file is a file, not a folder" "$bin" play --data-dir "$work/file"
  # A folder the user cannot write (root writes anywhere: then as someone else).
  mkdir -p "$work/locked"
  chmod 555 "$work/locked"
  as=()
  if [ "$(id -u)" -eq 0 ]; then as=(setpriv --reuid=65534 --regid=65534 --clear-groups --); fi
  expect_start_error "the data folder $work/locked cannot be written: Permission denied" \
    "${as[@]}" "$bin" run --data-dir "$work/locked"
  expect_start_error "the data folder $work/locked/data cannot be made: Permission denied" \
    "${as[@]}" "$bin" run --data-dir "$work/locked/data"
  mkdir -p "$work/res"
  cp -r "$(dirname "$bin")/../share/catmerge/resources/." "$work/res/"
  rm "$work/res/main/img/Main.json"
  expect_start_error "the UI package $work/res/main/img/Main.json is missing" \
    "$bin" run --data-dir "$work/d2" --resources "$work/res"
  set +e
  "$bin" >"$work/usage.out" 2>&1
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "no subcommand exited $rc"
  grep -q "run" "$work/usage.out" && grep -q "play" "$work/usage.out" || fail "no usage: $(cat "$work/usage.out")"
  ;;
*)
  fail "unknown case $case"
  ;;
esac
echo "ok: $case"
