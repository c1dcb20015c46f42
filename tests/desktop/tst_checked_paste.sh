#!/usr/bin/env bash
# The checked paste on a real X server, at the fast pace (the default).
# Automatic talk into the chat stand-in, whose input box reads the clipboard at
# Ctrl+V: the send button is pressed once and the phrase counted, and the
# pointer is back well before the classic 500 ms steps would have it back. A
# stand-in that reads the clipboard only a second after the Ctrl+V still gets
# its send, once, with the phrase in its input box. The same window with an
# input box that takes no paste, while a clipboard manager (xclip in a loop)
# reads every clipboard: the send button is not pressed, the agent gets a
# message, the pointer goes back and the phrase stays on the clipboard.
. "$(dirname "$0")/lib.sh"
rd_ensure_display
command -v xclip >/dev/null || rd_fail "xclip is missing (scripts/setup.sh installs it)"

export XDG_DATA_HOME="$RD_TMP/data"
export XDG_CONFIG_HOME="$RD_TMP/config"
data="$XDG_DATA_HOME/Replydeck"

pointer() { xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }
# First "AT what" time after line AFTER of the chat program's output.
at() { tail -n +"$(($2 + 1))" "$CHATPEER_OUT" | awk -v w="$1" '$1 == "AT" && $2 == w {print $3; exit}'; }
sends_after() { tail -n +"$(($1 + 1))" "$CHATPEER_OUT" | grep -c '^SENT:' || true; }

# ------------------------------------------------- a chat window that reads it
rd_start_chatpeer 100,300 --times --watch-pointer
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
rd_start_panel confirmed
before=$(rd_lines "$CHATPEER_OUT")
rd_press_row 3
rd_wait_clipboard "row 3 pressed"
phrase=$CLIPBOARD
rd_expect_exact "SENT:$phrase" "confirmed send pressed the send button" 6 "$before"
rd_expect_pointer "$ROW_X" "$ROW_Y" "pointer after the confirmed send"
sleep 0.5
rd_assert_eq 1 "$(sends_after "$before")" "send button presses of the confirmed send"
# From the click into the input box to the pointer back at the row: the
# classic steps take 1.5 s, the fast pace some tens of milliseconds (the bound
# leaves room for a busy machine; bench_send measures it).
pressed=$(at press "$before") home=$(at home "$before")
[ -n "$pressed" ] && [ -n "$home" ] || rd_fail "no click or no pointer return seen: $(tail -n +"$((before + 1))" "$CHATPEER_OUT")"
((home - pressed < 1000)) || rd_fail "the fast pace held the pointer $((home - pressed)) ms"
echo "fast pace: pointer back $((home - pressed)) ms after the first click" >&2
# The count is stored a second after the send.
for _ in $(seq 60); do grep -qF -- "$phrase" "$data/Counts.txt" 2>/dev/null && break; sleep 0.1; done
grep -qF -- "$phrase" "$data/Counts.txt" 2>/dev/null || rd_fail "the confirmed send was not counted"
rd_stop_panel
kill "$CHATPEER_PID" 2>/dev/null || true

# ------------------------------- a chat window that reads a second after Ctrl+V
rd_start_chatpeer 100,300 --read-delay 1000
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
rd_start_panel slow
before=$(rd_lines "$CHATPEER_OUT")
rd_press_row 4
rd_wait_clipboard "row 4 pressed"
phrase=$CLIPBOARD
# Pressed before the read, the send button would send an empty input box.
rd_expect_exact "SENT:$phrase" "a read a second late still got its send" 8 "$before"
rd_expect_pointer "$ROW_X" "$ROW_Y" "pointer after the late read's send"
sleep 0.5
rd_assert_eq 1 "$(sends_after "$before")" "send button presses of the late read's send"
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
