#!/usr/bin/env bash
# Phrases from the main panel reach another program on a real X server.
# Send mode 1: the phrase is pasted where the agent clicks next. Send mode 2:
# the program clicks the chat program's input box, pastes, clicks its send
# button and puts the pointer back where the phrase was pressed.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)


# Starts the program and waits for its panel; sets APP and PX, PY.
start_panel() {
  rd_start "$RD_TMP/replydeck-$1.out" "$replydeck"
  APP=$RD_LAST_PID
  local panel
  panel=$(rd_wait_window --role "^bl$" 10)
  rd_wait_viewable "$panel" panel
  read -r PX PY _ _ < <(rd_geometry "$panel")
  sleep 0.3
}

stop_panel() {
  kill "$APP" 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
}

# Set button 1 unrolls the list; the pointer comes to row ROW's text and
# presses it. Sets ROW_X, ROW_Y.
press_row() {
  rd_click $((PX + 32)) $((PY + 412))
  sleep 0.3
  ROW_X=$((PX + 116 + 6))
  ROW_Y=$((PY + 2 + 16 * ($1 - 1) + 6))
  xdotool mousemove --sync "$ROW_X" "$ROW_Y"
  sleep 0.1
  rd_click "$ROW_X" "$ROW_Y"
}

# Waits for the exact line WANT in the chat program's output after line AFTER.
expect_exact() {
  local want=$1 what=$2 timeout=$3 after=$4 deadline=$((SECONDS + $3))
  while :; do
    tail -n +"$((after + 1))" "$CHATPEER_OUT" | grep -Fxq -- "$want" && return 0
    ((SECONDS < deadline)) || break
    sleep 0.05
  done
  echo "--- chat program output:" >&2
  tail -n +"$((after + 1))" "$CHATPEER_OUT" >&2
  rd_fail "$what: no line '$want' within ${timeout}s"
}

rd_start_chatpeer 100,300

# ---------------------------------------------------------------- send mode 1
rd_write_mouse "$data" 500 600 600 600 1
start_panel manual
press_row 2
sleep 0.3
phrase=$(rd_clipboard)
[ -n "$phrase" ] || rd_fail "nothing on the clipboard after pressing row 2"
# The wait looks at the buttons from about 400 ms after the press on.
sleep 0.6
before=$(rd_lines "$CHATPEER_OUT")
# A real click lasts a moment; the wait looks at the button every 100 ms.
xdotool mousemove --sync "$CHAT_INPUT_X" "$CHAT_INPUT_Y" mousedown 1
sleep 0.25
xdotool mouseup 1
expect_exact "TEXT:$phrase" "mode 1: phrase pasted at the agent's click" 5 "$before"
rd_expect_no_line "$CHATPEER_OUT" '^SENT:' "mode 1 presses no send button" 1 "$before"
# The paste came once: a second click pastes nothing more.
before=$(rd_lines "$CHATPEER_OUT")
xdotool mousemove --sync "$CHAT_INPUT_X" "$CHAT_INPUT_Y" mousedown 1
sleep 0.25
xdotool mouseup 1
rd_expect_no_line "$CHATPEER_OUT" '^TEXT:' "mode 1 pastes once" 1 "$before"
stop_panel
# Clear the field for the next part: select all, delete.
before=$(rd_lines "$CHATPEER_OUT")
rd_click "$CHAT_INPUT_X" "$CHAT_INPUT_Y"
xdotool key --clearmodifiers ctrl+a BackSpace
expect_exact "TEXT:" "chat field cleared" 5 "$before"

# ---------------------------------------------------------------- send mode 2
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
start_panel auto
before=$(rd_lines "$CHATPEER_OUT")
press_row 3
phrase=""
for _ in $(seq 20); do phrase=$(rd_clipboard 2>/dev/null || true); [ -n "$phrase" ] && break; sleep 0.05; done
[ -n "$phrase" ] || rd_fail "nothing on the clipboard after pressing row 3"
expect_exact "SENT:$phrase" "mode 2: phrase delivered and sent" 5 "$before"
expect_exact "TEXT:$phrase" "mode 2: phrase pasted into the field" 1 "$before"
# The pointer comes back to the row once the send is over (2 s after the press).
sleep 1
eval "$(xdotool getmouselocation --shell)"
rd_assert_eq "$ROW_X $ROW_Y" "$X $Y" "pointer after the automatic send"
sent=$(tail -n +"$((before + 1))" "$CHATPEER_OUT" | grep -c '^SENT:' || true)
rd_assert_eq 1 "$sent" "send button presses"
kill -0 "$APP" 2>/dev/null || rd_fail "the program ended during the send"
echo "PASS"
