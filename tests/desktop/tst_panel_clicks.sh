#!/usr/bin/env bash
# Send mode 1 on a real X server: the agent's click is never missed, however
# short, and a press on the program's own windows is never taken for it.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"

rd_start_chatpeer 100,300
rd_write_mouse "$data" 500 600 600 600 1
rd_start_panel clicks
start=$(rd_lines "$CHATPEER_OUT")

# A tap: xdotool sends press and release at once, as a touchpad does.
tap_chat() {
  xdotool mousemove --sync "$CHAT_INPUT_X" "$CHAT_INPUT_Y" click 1
}

# Presses row ROW and waits until its phrase is on the clipboard; sets PHRASE,
# ROW_X and ROW_Y. The first call unrolls the list; it stays unrolled.
press_phrase() {
  local previous
  previous=$(rd_clipboard 2>/dev/null || true)
  if [ -z "${ROW_X:-}" ]; then
    rd_press_row "$1"
  else
    ROW_Y=$((PY + 2 + 16 * ($1 - 1) + 6))
    rd_click "$ROW_X" "$ROW_Y"
  fi
  for _ in $(seq 40); do
    PHRASE=$(rd_clipboard 2>/dev/null || true)
    [ -n "$PHRASE" ] && [ "$PHRASE" != "$previous" ] && return 0
    sleep 0.05
  done
  rd_fail "row $1: its phrase never reached the clipboard"
}

# Select all and delete, from the keyboard only: no click to be taken for
# the agent's.
clear_field() {
  local before
  before=$(rd_lines "$CHATPEER_OUT")
  xdotool key --clearmodifiers ctrl+a BackSpace
  rd_expect_exact "TEXT:" "chat field cleared" 5 "$before"
}

# ------------------------------------------- four phrases, each with a tap
expected=()
for row in 2 3 4 5; do
  press_phrase "$row"
  expected+=("$PHRASE")
  sleep 1.2
  before=$(rd_lines "$CHATPEER_OUT")
  tap_chat
  rd_expect_exact "TEXT:$PHRASE" "row $row: pasted at a tap 1.2 s after the press" 3 "$before"
  # A second paste of the same phrase would show as a longer text.
  [ "$row" = 2 ] && rd_expect_no_line "$CHATPEER_OUT" '^TEXT:' "row 2 pasted once" 1 \
    "$(rd_lines "$CHATPEER_OUT")"
  clear_field
done
pasted=()
while IFS= read -r line; do pasted+=("${line#TEXT:}"); done < <(
  tail -n +"$((start + 1))" "$CHATPEER_OUT" | grep -E '^TEXT:.+')
rd_assert_eq "$(printf '%s\n' "${expected[@]}")" "$(printf '%s\n' "${pasted[@]}")" \
  "phrases pasted, in order"

# ------------------------------ a press on a row alone pastes nothing
press_phrase 6
before=$(rd_lines "$CHATPEER_OUT")
rd_expect_no_line "$CHATPEER_OUT" '^TEXT:' "a press on a row with no click after it" 2 "$before"
# The wait goes on: the next tap pastes it.
tap_chat
rd_expect_exact "TEXT:$PHRASE" "row 6: pasted at the tap after the wait" 3 "$before"
clear_field

# ---------------- phrase presses while a paste waits never paste by themselves
# Each press comes while the wait is looking at the buttons (more than four
# ticks after the previous one), released at once or after a short hold.
press_phrase 7
before=$(rd_lines "$CHATPEER_OUT")
holds=(0 0.03 0.08 0 0.15 0.05)
for i in $(seq 20); do
  sleep "0.4$((i % 10))"
  xdotool mousemove --sync "$ROW_X" $((ROW_Y + 16 * (i % 2))) mousedown 1
  hold=${holds[$((i % ${#holds[@]}))]}
  [ "$hold" = 0 ] || sleep "$hold"
  xdotool mouseup 1
done
rd_expect_no_line "$CHATPEER_OUT" '^TEXT:' "phrase presses while a paste waits" 1 "$before"
last=$(rd_clipboard)
tap_chat
rd_expect_exact "TEXT:$last" "the last phrase pasted at the tap" 3 "$before"
rd_expect_no_line "$CHATPEER_OUT" '^TEXT:.' "pasted once" 0.5 "$(rd_lines "$CHATPEER_OUT")"
kill -0 "$APP" 2>/dev/null || rd_fail "the program ended"
rd_stop_panel
echo "PASS"
