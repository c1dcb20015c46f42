#!/usr/bin/env bash
# The checked paste on a real X server. Automatic talk into the chat stand-in,
# whose input box reads the clipboard at Ctrl+V: the send button is pressed
# and the phrase counted. The same window with an input box that takes no
# paste, while a clipboard manager (xclip in a loop) reads every clipboard:
# the send button is not pressed, the agent gets a message, the pointer goes
# back and the phrase stays on the clipboard.
. "$(dirname "$0")/lib.sh"
rd_ensure_display
command -v xclip >/dev/null || rd_fail "xclip is missing (scripts/setup.sh installs it)"

export XDG_DATA_HOME="$RD_TMP/data"
export XDG_CONFIG_HOME="$RD_TMP/config"
data="$XDG_DATA_HOME/Replydeck"

pointer() { xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }

# ------------------------------------------------- a chat window that reads it
rd_start_chatpeer 100,300
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
rd_start_panel confirmed
before=$(rd_lines "$CHATPEER_OUT")
rd_press_row 3
rd_wait_clipboard "row 3 pressed"
phrase=$CLIPBOARD
rd_expect_exact "SENT:$phrase" "confirmed send pressed the send button" 6 "$before"
rd_expect_pointer "$ROW_X" "$ROW_Y" "pointer after the confirmed send"
sent=$(tail -n +"$((before + 1))" "$CHATPEER_OUT" | grep -c '^SENT:' || true)
rd_assert_eq 1 "$sent" "send button presses of the confirmed send"
# The count is stored a second after the send.
for _ in $(seq 60); do grep -qF -- "$phrase" "$data/Counts.txt" 2>/dev/null && break; sleep 0.1; done
grep -qF -- "$phrase" "$data/Counts.txt" 2>/dev/null || rd_fail "the confirmed send was not counted"
rd_stop_panel
kill "$CHATPEER_PID" 2>/dev/null || true

# ---------------------------- a window that takes no paste, a clipboard manager
rd_start_chatpeer 100,300 --read-only
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
# It ends with this script, however that ends.
(while kill -0 $$ 2>/dev/null; do
  xclip -o -selection clipboard >/dev/null 2>&1 || true
  sleep 0.05
done) &
rd_track $!
rd_start_panel unread
counts_before=$(cat "$data/Counts.txt" 2>/dev/null || true)
before=$(rd_lines "$CHATPEER_OUT")
rd_press_row 2
rd_wait_clipboard "row 2 pressed"
phrase=$CLIPBOARD
[ -n "$phrase" ] || rd_fail "nothing on the clipboard after pressing row 2"
rd_wait_dialog "$APP" 8 >/dev/null
rd_expect_no_line "$CHATPEER_OUT" '^SENT:' "an unread paste pressed the send button" 1 "$before"
rd_assert_eq "$ROW_X $ROW_Y" "$(pointer)" "pointer back after the stopped send"
rd_assert_eq "$phrase" "$(rd_clipboard)" "the phrase stays on the clipboard"
sleep 1.2
rd_assert_eq "$counts_before" "$(cat "$data/Counts.txt" 2>/dev/null || true)" \
  "counts after a send that was not taken"
kill -0 "$APP" 2>/dev/null || rd_fail "the program ended"
echo "PASS"
