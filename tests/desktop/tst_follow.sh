#!/usr/bin/env bash
# Automatic talk follows the chat window on a real X server with openbox: both
# points calibrated with the crosshairs on a stand-in chat program, which is
# then moved and resized; a phrase pressed in send mode 2 still arrives and
# its button is pressed. A window laid over the moved chat program is put
# behind it for the send. With the chat program closed, and with
# followChatWindow=false after a move, the recorded points are clicked as they
# are: a second stand-in of another class standing where the first one was
# recorded receives the phrase.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
export XDG_CONFIG_HOME="$RD_TMP/config"
# The same program under another name has another WM_CLASS.
cp "$(rd_bin chatpeer)" "$RD_TMP/otherpeer"

start_panel() {
  rd_start_panel "$1"
  # Set button 1 unrolls the list.
  rd_click $((PX + 32)) $((PY + 412))
  sleep 0.3
}

# Presses row $1 of the list; sets PHRASE to what it put on the clipboard.
press_row() {
  local x=$((PX + 122)) y=$((PY + 8 + 16 * ($1 - 1)))
  xdotool mousemove --sync "$x" "$y"
  sleep 0.1
  # Not rd_click: a --sync move to where the pointer already is waits for
  # a motion that never comes.
  xdotool click 1
  rd_wait_clipboard "row $1 pressed"
  PHRASE=$CLIPBOARD
}

# Starts a stand-in from program $1 with output $3, waits for READY and moves
# it to X Y $2 (Qt takes a --geometry argument for itself, so the stand-in
# always opens at its default place). Sets LAST_PEER and PEER_WINDOW.
start_peer() {
  local name
  name=$(basename "$1")
  rd_start "$3" "$1"
  LAST_PEER=$RD_LAST_PID
  rd_expect_line "$3" '^READY ' "stand-in start ($name)" 15
  # A search fails outright when some other window goes away during it.
  PEER_WINDOW=""
  for _ in $(seq 50); do
    PEER_WINDOW=$(xdotool search --pid "$LAST_PEER" --classname "^$name\$" 2>/dev/null | head -n1 || true)
    [ -n "$PEER_WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$PEER_WINDOW" ] || rd_fail "no window of $name"
  # The client area goes to X Y, whatever the frame adds around it.
  local want=($2) x y
  xdotool windowmove --sync "$PEER_WINDOW" "${want[0]}" "${want[1]}"
  for _ in 1 2 3; do
    read -r x y _ _ < <(rd_geometry "$PEER_WINDOW")
    [ "$x $y" = "${want[0]} ${want[1]}" ] && return 0
    xdotool windowmove "$PEER_WINDOW" $((2 * want[0] - x)) $((2 * want[1] - y))
    sleep 0.2
  done
  rd_fail "$name stands at $x,$y instead of ${want[0]},${want[1]}"
}

stop_pid() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
}

# ------------------------------------------------------------- calibration
rd_start_chatpeer
chat=$(rd_wait_window --role "^chatpeer$" 5)
read -r cal_x cal_y _ _ < <(rd_geometry "$chat")
start_panel follow
# Settings button of the panel, then "启动自动发话": send mode 2 and the
# settings window.
rd_open_menu
rd_click $((MX + 53)) $((MY + 58))
settings=$(rd_wait_window --role "^Tsz$" 5)
rd_wait_viewable "$settings" "settings window"
read -r sx sy _ _ < <(rd_geometry "$settings")
sleep 0.3
for k in 1 2; do
  if [ $k = 1 ]; then
    rd_click $((sx + 29)) $((sy + 46)); at="$CHAT_INPUT_X $CHAT_INPUT_Y"
  else
    rd_click $((sx + 30)) $((sy + 84)); at="$CHAT_SEND_X $CHAT_SEND_Y"
  fi
  cross=$(rd_wait_window --role "^Tuo$k$" 5)
  rd_wait_viewable "$cross" "crosshair $k"
  # shellcheck disable=SC2086
  rd_carry_crosshair "$cross" $at
  for _ in $(seq 60); do rd_viewable "$cross" || break; sleep 0.05; done
done
windows="$XDG_DATA_HOME/Replydeck/ChatWindow.txt"
[ -f "$windows" ] || rd_fail "no ChatWindow.txt after calibrating"
rd_assert_eq 2 "$(grep -c '^class chatpeer\.' "$windows")" "both points remembered on the chat program"
# "退出" closes the settings window.
rd_click $((sx + 353)) $((sy + 15))
sleep 0.3

# ------------------------------------------------- moved and resized: followed
xdotool windowmove "$chat" 40 200
xdotool windowsize "$chat" 520 90
for _ in $(seq 60); do
  read -r cx cy cw ch < <(rd_geometry "$chat")
  [ "$cw $ch" = "520 90" ] && [ "$cx" -lt 100 ] && break
  sleep 0.05
done
[ "$cw $ch" = "520 90" ] || rd_fail "the chat program was not resized (now $cw x $ch)"
before=$(rd_lines "$CHATPEER_OUT")
press_row 3
rd_expect_exact "SENT:$PHRASE" "moved and resized: phrase sent in the chat program" 5 "$before"
rd_expect_exact "TEXT:$PHRASE" "moved and resized: phrase typed" 0 "$before"

# ------------------------------ another window over its send button: raised
other_out="$RD_TMP/other-cover.out"
start_peer "$RD_TMP/otherpeer" "$((cx + cw - 160)) $((cy - 10))" "$other_out"
cover=$LAST_PEER
sleep 0.3
before=$(rd_lines "$CHATPEER_OUT")
press_row 4
rd_expect_exact "SENT:$PHRASE" "covered: chat program brought up and sent" 5 "$before"
rd_expect_no_line "$other_out" '^(TEXT|SENT):' "covered: the covering window got input" 0.5
stop_pid "$cover"

# ----------------------------------------- chat program closed: fixed points
stop_pid "$CHATPEER_PID"
fixed_out="$RD_TMP/other-fixed.out"
start_peer "$RD_TMP/otherpeer" "$cal_x $cal_y" "$fixed_out"
sleep 0.3
before=$(rd_lines "$fixed_out")
press_row 5
rd_expect_exact "SENT:$PHRASE" "closed: recorded points clicked" 5 "$before" "$fixed_out"
rd_stop_panel

# ---------------------------- followChatWindow=false: fixed points after a move
mkdir -p "$XDG_CONFIG_HOME/Replydeck"
printf '[General]\nfollowChatWindow=false\n' >"$XDG_CONFIG_HOME/Replydeck/Replydeck.conf"
moved_out="$RD_TMP/chat-moved.out"
start_peer "$(rd_bin chatpeer)" "40 200" "$moved_out"
start_panel off
before=$(rd_lines "$fixed_out")
press_row 6
rd_expect_exact "SENT:$PHRASE" "following off: recorded points clicked" 5 "$before" "$fixed_out"
rd_expect_no_line "$moved_out" '^(TEXT|SENT):' "following off: the moved chat program got input" 0.3
kill -0 "$APP" 2>/dev/null || rd_fail "the program ended"
echo "PASS"
