#!/usr/bin/env bash
# The X11 desktop layer on a real X server with a window manager: pointer,
# buttons, paste by Ctrl+V into another program, the clipboard as other
# programs see it, the one-copy lock and the floating-window hints.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
rd_ensure_display
probe=$(rd_bin x11probe)

# --- the monitors: the one screen of the private display
size=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
read -r width height <<<"$size"
rd_assert_eq "MONITORS 0,0,$width,$height" "$("$probe" monitors)" "monitors"

rd_start_chatpeer 200,150
rd_wait_window --role '^chatpeer$' >/dev/null
rd_wait_window --name '^chatpeer$' >/dev/null

# --- the pointer as the desktop reads and sets it
xdotool mousemove --sync 123 45
rd_assert_eq "CURSOR 123 45" "$("$probe" cursor)" "pointer read back"

# --- floating windows stay out of task lists; Qt's own state is kept beside ours
rd_start "$RD_TMP/floating.out" "$probe" floating
floating=$RD_LAST_PID
rd_expect_line "$RD_TMP/floating.out" '^WINDOW 0x' "floating window shown"
id=$(sed -n 's/^WINDOW //p' "$RD_TMP/floating.out")
states=$(xprop -id "$id" _NET_WM_STATE)
for state in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_ABOVE; do
  [[ "$states" == *"$state"* ]] || rd_fail "floating window lacks $state: $states"
done

# --- the buttons of the whole desktop, whichever window is under them; over
# the plain floating window (5,5 40x30) no press opens a menu or clicks anything
rd_start "$RD_TMP/agent.out" "$probe" agent
agent=$RD_LAST_PID
rd_expect_line "$RD_TMP/agent.out" '^WATCHING$' "button watch started"
xdotool mousemove --sync 25 20 mousedown 1
rd_expect_line "$RD_TMP/agent.out" '^BUTTONS left=1 right=0$' "left button held"
xdotool mousedown 3
rd_expect_line "$RD_TMP/agent.out" '^BUTTONS left=1 right=1$' "both buttons held"
xdotool mouseup 1
rd_expect_line "$RD_TMP/agent.out" '^BUTTONS left=0 right=1$' "right button held"
xdotool mouseup 3
rd_expect_line "$RD_TMP/agent.out" '^BUTTONS left=0 right=0$' "buttons released"
kill "$agent"
kill "$floating"

# --- paste: the agent has clicked into the chat's input, the phrase follows
rd_click "$CHAT_INPUT_X" "$CHAT_INPUT_Y"
mark=$(rd_lines "$CHATPEER_OUT")
rd_start "$RD_TMP/paste.out" "$probe" paste "您好！" 4000
paster=$RD_LAST_PID
rd_expect_line "$RD_TMP/paste.out" '^PASTED$' "probe paste"
rd_expect_line "$CHATPEER_OUT" '^TEXT:您好！$' "Ctrl+V into the chat input" 10 "$mark"
# another program reads the clipboard while the sender still runs
rd_assert_eq "您好！" "$(rd_clipboard)" "clipboard read with xclip"
wait "$paster" || rd_fail "paste probe exited with $?"

# --- no key is left down: the keyboard state is empty and a typed x arrives
# as an x, not as Ctrl+X cutting the text
rd_assert_eq "PRESSED:" "$("$probe" keys)" "keys down after the paste"
mark=$(rd_lines "$CHATPEER_OUT")
rd_type x
rd_expect_line "$CHATPEER_OUT" '^TEXT:' "typed x" 10 "$mark"
rd_assert_eq "TEXT:您好！x" "$(rd_wait_line "$CHATPEER_OUT" '^TEXT:' 0 "$mark")" \
  "one paste, then a plain x"

# --- a click at a screen point lands on what is there
mark=$(rd_lines "$CHATPEER_OUT")
rd_assert_eq "CLICKED $CHAT_SEND_X $CHAT_SEND_Y" "$("$probe" click "$CHAT_SEND_X" "$CHAT_SEND_Y")" \
  "pointer after the click"
rd_expect_line "$CHATPEER_OUT" '^SENT:您好！x$' "click on the send button" 10 "$mark"
sleep 0.3
rd_assert_eq 1 "$(tail -n +"$((mark + 1))" "$CHATPEER_OUT" | grep -c '^SENT:')" "sends per click"

# --- the one-copy lock: a second copy is refused, a killed holder blocks nothing
# (in a data folder of the test's own, never the user's)
export XDG_DATA_HOME="$RD_TMP/data"
rd_start "$RD_TMP/lock1.out" "$probe" lock
holder=$RD_LAST_PID
rd_expect_line "$RD_TMP/lock1.out" '^PREVIOUS 0$' "first copy takes the lock"
rd_assert_eq "PREVIOUS 1" "$("$probe" lock)" "second copy while the first runs"
# The lock belongs to the data folder: a copy with another runtime folder (another
# display, a session without XDG_RUNTIME_DIR) is a second copy all the same.
mkdir -m 700 "$RD_TMP/runtime2"
rd_assert_eq "PREVIOUS 1" "$(XDG_RUNTIME_DIR="$RD_TMP/runtime2" "$probe" lock)" \
  "second copy with another runtime folder"
rd_assert_eq "PREVIOUS 1" "$(env -u XDG_RUNTIME_DIR "$probe" lock)" \
  "second copy without a runtime folder"
{ kill -9 "$holder" && wait "$holder"; } 2>/dev/null || true
rd_start "$RD_TMP/lock2.out" "$probe" lock
rd_expect_line "$RD_TMP/lock2.out" '^PREVIOUS 0$' "next copy after kill -9 of the holder"
kill "$RD_LAST_PID"

# --- the find window's hotkey: grabbed for the whole desktop, whatever window
# has the focus and with Caps Lock or Num Lock on; a second grab of the same
# keys is refused with its reason
rd_start "$RD_TMP/hotkey1.out" "$probe" hotkey Ctrl+Alt+Space
rd_expect_line "$RD_TMP/hotkey1.out" '^GRABBED$' "first grab of Ctrl+Alt+Space"
status=0
second=$("$probe" hotkey Ctrl+Alt+Space) || status=$?
rd_assert_eq "1 REFUSED another program holds it" "$status $second" "second grab of the same keys"
rd_click "$CHAT_INPUT_X" "$CHAT_INPUT_Y"
for locks in "" Caps_Lock Num_Lock; do
  [ -z "$locks" ] || xdotool key "$locks"
  mark=$(rd_lines "$RD_TMP/hotkey1.out")
  xdotool key ctrl+alt+space
  rd_expect_line "$RD_TMP/hotkey1.out" '^HOTKEY$' "hotkey pressed (${locks:-no lock} on)" 5 "$mark"
  [ -z "$locks" ] || xdotool key "$locks"
done
kill "$RD_LAST_PID"

# --- a layout without a V key: the paste borrows a spare keycode and gives it
# back. Last, because it rewrites the display's keyboard map while it runs.
rd_click "$CHAT_INPUT_X" "$CHAT_INPUT_Y"
mark=$(rd_lines "$CHATPEER_OUT")
rd_start "$RD_TMP/nov.out" "$probe" paste-without-v "再见 vv"
nov=$RD_LAST_PID
rd_expect_line "$CHATPEER_OUT" '^TEXT:再见 vv$' "Ctrl+V through a borrowed keycode" 10 "$mark"
rd_expect_line "$RD_TMP/nov.out" '^SCRATCH-RESTORED yes$' "borrowed keycode given back"
wait "$nov" || rd_fail "paste-without-v probe exited with $?"
mark=$(rd_lines "$CHATPEER_OUT")
rd_type v
rd_expect_line "$CHATPEER_OUT" '^TEXT:再见 vvv$' "V key back in the map" 10 "$mark"

echo "PASS: tst_x11desktop"
