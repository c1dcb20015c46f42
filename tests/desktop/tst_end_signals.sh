#!/usr/bin/env bash
# The real program ended by the system rather than its exit button: SIGTERM
# (a shutdown), SIGHUP (the session goes), SIGINT and SIGQUIT (Ctrl+C and
# Ctrl+\ in its terminal) and a lost X connection (a logout)
# store a count made a moment before, which would otherwise wait a second.
. "$(dirname "$0")/lib.sh"
rd_own_display 1280x960

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
# Automatic sends to two harmless points: their count waits for the send to end.
rd_write_mouse "$data" 5 5 6 6 2
# Nothing there reads the clipboard, and a checked send that nothing took is
# not counted: these sends go unchecked, as they did before the check.
export XDG_CONFIG_HOME="$RD_TMP/config"
mkdir -p "$XDG_CONFIG_HOME/Replydeck"
printf '[General]\ncheckedPaste=false\n' >"$XDG_CONFIG_HOME/Replydeck/Replydeck.conf"

for how in TERM HUP INT QUIT; do
  rm -f "$data/Counts.txt"
  rd_start_panel "$how"
  rd_press_row 2
  sleep 0.3
  kill -"$how" "$APP"
  status=0
  for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$APP" 2>/dev/null && rd_fail "SIG$how did not end the program"
  wait "$APP" || status=$?
  rd_assert_eq 0 "$status" "exit status after SIG$how"
  grep -q $'^1\t你好！$' "$data/Counts.txt" 2>/dev/null ||
    rd_fail "SIG$how: the count of the phrase just sent was not stored ($(cat "$data/Counts.txt" 2>&1))"
done

# The X server goes away under the program.
rm -f "$data/Counts.txt"
rd_start_panel xgone
rd_press_row 2
sleep 0.3
stop_private_display
for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
kill -0 "$APP" 2>/dev/null && rd_fail "the program runs on without its X server"
grep -q $'^1\t你好！$' "$data/Counts.txt" 2>/dev/null ||
  rd_fail "lost X connection: the count was not stored ($(cat "$data/Counts.txt" 2>&1))"
echo "PASS: counts stored on SIGTERM, SIGHUP, SIGINT, SIGQUIT and a lost X connection"
