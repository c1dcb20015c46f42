#!/usr/bin/env bash
# Phrases from the main panel reach another program on a real X server.
# Send mode 1: the phrase is pasted where the agent clicks next. Send mode 2:
# the program clicks the chat program's input box, pastes, clicks its send
# button and puts the pointer back where the phrase was pressed.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"

rd_start_chatpeer 100,300

# ---------------------------------------------------------------- send mode 1
rd_write_mouse "$data" 500 600 600 600 1
rd_start_panel manual
rd_press_row 2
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
rd_expect_exact "TEXT:$phrase" "mode 1: phrase pasted at the agent's click" 5 "$before"
rd_expect_no_line "$CHATPEER_OUT" '^SENT:' "mode 1 presses no send button" 1 "$before"
# The paste came once: a second click (the pointer is still there) pastes
# nothing more.
before=$(rd_lines "$CHATPEER_OUT")
xdotool mousedown 1
sleep 0.25
xdotool mouseup 1
rd_expect_no_line "$CHATPEER_OUT" '^TEXT:' "mode 1 pastes once" 1 "$before"
rd_stop_panel
# Clear the field for the next part: select all, delete.
before=$(rd_lines "$CHATPEER_OUT")
xdotool click 1
xdotool key --clearmodifiers ctrl+a BackSpace
rd_expect_exact "TEXT:" "chat field cleared" 5 "$before"

# ---------------------------------------------------------------- send mode 2
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
rd_start_panel auto
before=$(rd_lines "$CHATPEER_OUT")
rd_press_row 3
rd_wait_clipboard "row 3 pressed"
phrase=$CLIPBOARD
rd_expect_exact "SENT:$phrase" "mode 2: phrase delivered and sent" 5 "$before"
rd_expect_exact "TEXT:$phrase" "mode 2: phrase pasted into the field" 1 "$before"
# The pointer comes back to the row once the send is over (2 s after the press).
rd_expect_pointer "$ROW_X" "$ROW_Y" "pointer after the automatic send"
sent=$(tail -n +"$((before + 1))" "$CHATPEER_OUT" | grep -c '^SENT:' || true)
rd_assert_eq 1 "$sent" "send button presses"
kill -0 "$APP" 2>/dev/null || rd_fail "the program ended during the send"
echo "PASS"
