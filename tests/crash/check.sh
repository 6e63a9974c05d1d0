#!/usr/bin/env bash
# Crashes on purpose, with the runner that has the faulting test functions.
# The reporter in the game's folder is a stand-in that records its
# arguments and hands over to the real crashrep, which names the crashed
# function in crash.txt and keeps the evidence in crash_reports/.
. "$(dirname "$0")/../games/lib.sh"
CRASHREP="$8"
DIR="$PROFILE/Saved Games/Veskor Games/Crash"
ARGS="$WORK/variant/reporter_args.txt"
TOLD="$WORK/variant/reporter_out.txt"
# No screen for the reporter: it writes its box out.
unset DISPLAY WAYLAND_DISPLAY
# In the sanitizer build the fatal signals stay the engine's, so a crash ends
# the process as it does for a player.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"

# variant MODE CONFIG: a copy of the game that crashes in MODE, with the
# stand-in reporter, and a write folder of its own.
variant() {
  use_variant "$2"
  printf '%s\n' "$1" >"$GAME/data/mode.txt"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\nexec "%s" "$@" >"%s" 2>&1\n' "$ARGS" "$CRASHREP" "$TOLD" >"$GAME/crashrep"
  chmod +x "$GAME/crashrep"
  rm -rf "$PROFILE"
  mkdir -p "$PROFILE"
}

# The reporter runs detached: wait until it has told the player.
wait_reporter() {
  for _ in $(seq 200); do
    grep -q '^box' "$TOLD" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the reporter told nothing: $(cat "$TOLD" 2>/dev/null)"
}

expect_args() {
  local want
  want="$(printf '%s\n' "$@")"
  [ "$(cat "$ARGS" 2>/dev/null)" = "$want" ] || fail "reporter arguments: $(cat "$ARGS" 2>/dev/null | tr '\n' '|'), expected $(echo "$want" | tr '\n' '|')"
}

# The one report folder, or empty.
report_folder() { ls -d "$DIR"/crash_reports/*/ 2>/dev/null | head -1; }

# A null write: the process ends as crashed, the dump names the function.
variant null_write '(app_name "Crash") (create_log 1) (project_code crashtest)'
run_game --frames 10
expect_status 139
wait_reporter
expect_args crashtest "$DIR/log.txt" "$DIR/crash.dmp"
REPORT="$(report_folder)"
[ -n "$REPORT" ] || fail "no report folder"
for f in crash.dmp crash.txt log.txt; do [ -f "$REPORT/$f" ] || fail "report without $f"; done
[ ! -e "$DIR/crash.dmp" ] || fail "the dump was left beside the log"
grep -q 'Application::Init done' "$REPORT/log.txt" || fail "the log of the crashed run was not kept"
grep -q '^Signal: SIGSEGV (11), address not mapped' "$REPORT/crash.txt" || fail "crash.txt: no signal line"
grep -qE '^  #0 0x[0-9a-f]+ in .*TestNullWrite.* at .*crash_functions\.cpp:[0-9]+' "$REPORT/crash.txt" ||
  fail "crash.txt does not name the faulting function: $(head -20 "$REPORT/crash.txt")"
grep -q 'lua_call\|lua_pcall\|luaD_' "$REPORT/crash.txt" || fail "crash.txt: the stack stops before the script host"
grep -q '^register rip 0x' "$REPORT/crash.dmp" && grep -q '^thread-id ' "$REPORT/crash.dmp" &&
  grep -q 'tarn-crash-runner$' "$REPORT/crash.dmp" || fail "crash.dmp without registers, threads or map"
grep -q "project crashtest" "$TOLD" || fail "the reporter did not say it would send"

# Without a log file: no evidence, and the reporter is told LOCAL alone.
variant null_write '(app_name "Crash") (create_log 0) (project_code crashtest)'
run_game --frames 10
expect_status 139
wait_reporter
expect_args LOCAL
[ ! -e "$DIR/crash.dmp" ] && [ -z "$(report_folder)" ] || fail "evidence written without create_log"

# A fatal signal sent from outside, reports not to be sent: LOCAL and the
# log; the reporter still finds the dump beside it.
variant wait '(app_name "Crash") (create_log 1) (send_errors 0)'
STATUS=0
"$HEADLESS" --game "$GAME" --profile "$PROFILE" --frames 100000000 >"$OUT" 2>&1 &
PID=$!
for _ in $(seq 300); do grep -q 'waiting for a signal' "$OUT" && break; sleep 0.1; done
kill -BUS "$PID"
wait "$PID" || STATUS=$?
expect_status 135
wait_reporter
expect_args LOCAL "$DIR/log.txt"
REPORT="$(report_folder)"
grep -q '^Signal: SIGBUS (7), sent by another process' "$REPORT/crash.txt" 2>/dev/null || fail "no SIGBUS report"
! grep -q "project" "$TOLD" || fail "a LOCAL report was offered for sending"

# A stack the handler cannot walk: the process still ends, as crashed.
variant corrupt_stack '(app_name "Crash") (create_log 1)'
STATUS=0
timeout 60 "$HEADLESS" --game "$GAME" --profile "$PROFILE" --frames 10 >"$OUT" 2>&1 || STATUS=$?
expect_status 139
wait_reporter
grep -q 'TestCorruptStack' "$(report_folder)/crash.txt" 2>/dev/null || fail "no report of the corrupt stack"

# A fatal error outside developer mode: the run ends normally after
# shutdown, the reporter gets the project code and the log, no dump.
variant missing_texture '(app_name "Crash") (create_log 1) (project_code crashtest)'
run_game --frames 10
expect_status 0
expect_line "3	Crash reporter: $GAME/crashrep \"crashtest\" \"$DIR/log.txt\""
wait_reporter
expect_args crashtest "$DIR/log.txt"
REPORT="$(report_folder)"
[ -f "$REPORT/log.txt" ] && [ ! -e "$REPORT/crash.txt" ] || fail "a fatal error's report: $(ls "$REPORT" 2>/dev/null)"
grep -q 'no/such/image.png' "$REPORT/log.txt" || fail "the fatal error is not in the kept log"
finish
