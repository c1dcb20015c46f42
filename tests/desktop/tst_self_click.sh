#!/usr/bin/env bash
# Automatic talk with the input-box point stored on one of the panel's own
# phrase rows. A probe saw the synthetic click press that row, which started
# the send again: the pointer was pulled to the point every 0.5 s for good.
# Now the click is never made: the pointer stays where the agent put it,
# the phrase stays on the clipboard and a message says why.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)

# The panel opens at 600,100; row 2 ("你好！") is at 722,124 once set 1 is shown.
rd_write_mouse "$data" 722 124 300 700 2
rd_start "$RD_TMP/replydeck.out" "$replydeck"
app=$RD_LAST_PID
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" panel
read -r px py _ _ < <(rd_geometry "$panel")
rd_assert_eq "600 100" "$px $py" "panel place"
sleep 0.3

rd_click $((px + 32)) $((py + 412)) # set 1
sleep 0.3
xdotool mousemove --sync 722 124
sleep 0.1
xdotool click 1 # row 2: the send starts, its first click due in 0.5 s
phrase="你好！"
rd_expect_clipboard "$phrase" "the pressed phrase on the clipboard"
xdotool mousemove --sync 200 800 # the agent goes on working

# Four seconds: eight send periods. The pointer is never taken away.
for i in $(seq 16); do
  sleep 0.25
  pos=$(xdotool getmouselocation | sed -E 's/^x:([0-9]+) y:([0-9]+).*/\1 \2/')
  rd_assert_eq "200 800" "$pos" "pointer at sample $i (pulled to the point)"
done
box=$(rd_wait_dialog "$app" 2)
rd_assert_eq "$phrase" "$(rd_clipboard)" "clipboard after the stopped send"

rd_answer_dialog "$box" Return
sleep 0.3
kill -0 "$app" 2>/dev/null || rd_fail "Replydeck ended"
pos=$(xdotool getmouselocation | sed -E 's/^x:([0-9]+) y:([0-9]+).*/\1 \2/')
rd_assert_eq "200 800" "$pos" "pointer after the message was closed"
echo "PASS"
