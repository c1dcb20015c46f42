#!/usr/bin/env bash
# The find window on a real X server. The chat program has the focus; the
# agent presses Ctrl+Alt+Space, types "nh" and Enter: "你好！" arrives in the
# chat program without a click (send mode 1), and through the two points in
# send mode 2. A phrase with a blank arrives filled. `replydeck --find` opens
# the window of the running copy and ends at once.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
export XDG_CONFIG_HOME="$RD_TMP/config"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)

# The find window, once it is mapped; sets FIND.
wait_find() {
  FIND=$(rd_wait_window --role "^search$" 5)
  for _ in $(seq 100); do rd_viewable "$FIND" && return 0; sleep 0.05; done
  rd_fail "the find window never showed"
}

# The find window, mapped and holding the keyboard focus (it takes it through
# the window manager, after the map): what is typed next goes to it.
wait_find_focused() {
  wait_find
  for _ in $(seq 100); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$((FIND))" ] && return 0; sleep 0.05; done
  rd_fail "the find window never took the focus"
}

wait_find_gone() {
  for _ in $(seq 100); do rd_viewable "$FIND" || return 0; sleep 0.05; done
  rd_fail "the find window stayed open"
}

focused_is_chat() {
  local active
  active=$(xdotool getactivewindow 2>/dev/null || true)
  [ "$active" = "$CHAT_WINDOW" ]
}

# The agent was typing in the chat program.
focus_chat() {
  # Not --sync: the pointer may be there already, and xdotool would wait for
  # a move that never comes.
  xdotool mousemove "$CHAT_INPUT_X" "$CHAT_INPUT_Y" sleep 0.05 click 1
  for _ in $(seq 40); do focused_is_chat && return 0; sleep 0.05; done
  rd_fail "the chat program did not take the focus"
}

clear_chat() {
  local before last
  before=$(rd_lines "$CHATPEER_OUT")
  focus_chat
  last=$(grep '^TEXT:' "$CHATPEER_OUT" | tail -n1 || true)
  [ -z "$last" ] || [ "$last" = "TEXT:" ] && return 0
  xdotool key --clearmodifiers ctrl+a BackSpace
  rd_expect_line "$CHATPEER_OUT" '^TEXT:$' "chat field cleared" 5 "$before"
}

# Moves the pointer away and counts the button presses the chat program sees.
clicks_since() {
  tail -n +"$(($1 + 1))" "$CHATPEER_OUT" | grep -c '^AT press' || true
}

rd_start_chatpeer 100,300 --times
CHAT_WINDOW=$(xdotool search --role '^chatpeer$' 2>/dev/null | head -n1 || true)
[ -n "$CHAT_WINDOW" ] || CHAT_WINDOW=$(xdotool getactivewindow)

# ---------------------------------------------------------------- send mode 1
rd_write_mouse "$data" 500 600 600 600 1
rd_start_panel manual
focus_chat
xdotool mousemove --sync 700 700
before=$(rd_lines "$CHATPEER_OUT")
xdotool key ctrl+alt+space
wait_find_focused
# Centred on the screen.
read -r fx fy fw fh < <(rd_geometry "$FIND")
read -r sw sh < <(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')
rd_assert_eq "$(((sw - fw) / 2)) $(((sh - fh) / 2))" "$fx $fy" "find window centred"
rd_type nh
sleep 0.2
xdotool key Return
rd_expect_exact "TEXT:你好！" "mode 1: phrase pasted without a click" 5 "$before"
wait_find_gone
rd_assert_eq 0 "$(clicks_since "$before")" "clicks into the chat program"
rd_expect_clipboard "你好！" "clipboard"
focused_is_chat || rd_fail "the focus did not come back to the chat program"

# Esc closes and gives the focus back; nothing is sent.
before=$(rd_lines "$CHATPEER_OUT")
xdotool key ctrl+alt+space
wait_find_focused
rd_type xx
xdotool key Escape
wait_find_gone
for _ in $(seq 40); do focused_is_chat && break; sleep 0.05; done
focused_is_chat || rd_fail "Esc did not give the focus back"
rd_expect_no_line "$CHATPEER_OUT" '^TEXT:' "Esc sends nothing" 0.5 "$before"

# A click into another window closes it too, and sends nothing.
xdotool key ctrl+alt+space
wait_find_focused
rd_type nh
focus_chat
wait_find_gone
rd_expect_no_line "$CHATPEER_OUT" '^TEXT:' "a click elsewhere sends nothing" 0.5 "$before"

# A phrase with a blank, filled with 58.
clear_chat
before=$(rd_lines "$CHATPEER_OUT")
xdotool key ctrl+alt+space
wait_find_focused
rd_type yigongshi
sleep 0.2
xdotool key Return
sleep 0.2
rd_type 58
xdotool key Return
rd_expect_exact "TEXT:已经为您修改好了价格，一共是58元，您方便时付款就可以了，感谢您购买我们的商品?" \
  "mode 1: the blank arrives filled" 5 "$before"

# `replydeck --find` reaches the running copy and ends at once.
clear_chat
timeout 10 "$replydeck" --find >"$RD_TMP/find-cmd.out" 2>&1 || rd_fail "replydeck --find failed: $(cat "$RD_TMP/find-cmd.out")"
wait_find_focused
xdotool key Escape
wait_find_gone
kill -0 "$APP" 2>/dev/null || rd_fail "the running copy ended"

# `replydeck --import` hands the file to the running copy, whose row shows
# the new text at once: pressed, it pastes the imported phrase.
printf 'set,slot,text\n1,5,刚导入的短语\n' >"$RD_TMP/one.csv"
status=0
timeout 30 "$replydeck" --import "$RD_TMP/one.csv" >"$RD_TMP/import.out" 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of --import beside a running copy"
rd_assert_eq "$RD_TMP/one.csv: read as UTF-8." "$(sed -n 1p "$RD_TMP/import.out")" \
  "the encoding the running copy read"
rd_assert_match "^1 slot changed: set 1 slot 5\. .*backups/[0-9]{8}-[0-9]{6}/\$" "$(sed -n '2,$p' "$RD_TMP/import.out")" \
  "summary from the running copy"
clear_chat
before=$(rd_lines "$CHATPEER_OUT")
rd_press_row 5
sleep 0.3
rd_click "$CHAT_INPUT_X" "$CHAT_INPUT_Y"
rd_expect_exact "TEXT:刚导入的短语" "the imported phrase pasted from its row" 5 "$before"
rd_stop_panel
[ -f "$data/Counts.txt" ] || rd_fail "no Counts.txt after the run"
grep -q $'^1\t你好！$' "$data/Counts.txt" || rd_fail "Counts.txt: $(cat "$data/Counts.txt")"

# ---------------------------------------------------------------- send mode 2
clear_chat
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
rd_start_panel auto
focus_chat
xdotool mousemove --sync 700 700
before=$(rd_lines "$CHATPEER_OUT")
xdotool key ctrl+alt+space
wait_find_focused
rd_type nh
sleep 0.2
xdotool key Return
rd_expect_exact "SENT:你好！" "mode 2: phrase delivered and sent" 5 "$before"
# The pointer goes back where it was once the send is over.
rd_expect_pointer 700 700 "pointer after the automatic send"
rd_stop_panel

# ------------------------------------------- --find when no copy runs
rd_start "$RD_TMP/replydeck-find.out" "$replydeck" --find
APP=$RD_LAST_PID
wait_find
# Not the second-copy notice: this copy is the first.
kill -0 "$APP" 2>/dev/null || rd_fail "replydeck --find ended"
rd_stop_panel
echo "PASS"
