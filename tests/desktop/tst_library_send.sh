#!/usr/bin/env bash
# The backup library on a real X server: shown from the settings menu, a
# pressed phrase lands in another program's text field (send mode 1: the
# agent's next click goes into the field), a row number opens the editor one
# row lower, and its save writes "Data6.dat".
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"


rd_start_chatpeer 100,700
rd_start_panel main

# The library is loaded hidden at start-up.
for w in $(xdotool search --onlyvisible --classname . 2>/dev/null || true); do
  [[ "$(xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null)" == *'"blB"'* ]] &&
    rd_fail "the library is shown at start-up"
done

# Settings button of the panel, then the menu's first entry.
rd_open_menu
rd_click $((MX + 60)) $((MY + 12))
library=$(rd_wait_window --role "^blB$" 5)
rd_wait_viewable "$library" library
read -r lx ly lw lh < <(rd_geometry "$library")
rd_assert_eq "$((PX + 250)) $((PY + 50)) 244 500" "$lx $ly $lw $lh" "library place and size"
sleep 0.3

# Row 2's phrase: the viewport at 4,19, the phrase cell at 20,1+14.
xdotool mousemove --sync $((lx + 60)) $((ly + 19 + 15 + 6))
sleep 0.1
xdotool click 1
rd_expect_clipboard "添加语句-2" "clipboard after pressing library row 2"
# The paste waits for the agent's next click, watched from half a second on.
sleep 0.6
before=$(rd_lines "$CHATPEER_OUT")
# A real click lasts a moment; the wait looks at the button every 100 ms.
xdotool mousemove --sync "$CHAT_INPUT_X" "$CHAT_INPUT_Y" mousedown 1
sleep 0.25
xdotool mouseup 1
rd_expect_line "$CHATPEER_OUT" '^TEXT:.*添加语句-2$' "phrase pasted into the chat program" 5 "$before"

# Row 4's number opens the editor with its top at the top of row 5.
rd_click $((lx + 14)) $((ly + 19 + 43 + 6))
editor=$(rd_wait_window --role "^ED$" 5)
rd_wait_viewable "$editor" editor
read -r ex ey ew eh < <(rd_geometry "$editor")
rd_assert_eq "$((lx + 5)) $((ly + 19 + 43 + 14)) 186 140" "$ex $ey $ew $eh" "editor place and size"
for _ in $(seq 40); do
  [ "$(xdotool getwindowfocus)" = "$((editor))" ] && break
  sleep 0.05
done
xdotool type --delay 30 -- "Thanks 4 waiting"
sleep 0.2
rd_click $((ex + 93)) $((ey + 129))
for _ in $(seq 60); do rd_viewable "$editor" || break; sleep 0.05; done
rd_viewable "$editor" && rd_fail "the editor is still open after saving"
stored=$(dd if="$data/Data6.dat" bs=1 skip=$((4 * 200 - 1)) count=16 status=none)
rd_assert_eq "Thanks 4 waiting" "$stored" "slot 4 of Data6.dat"

# The library takes the mouse again: row 4 now sends the new phrase.
rd_click $((lx + 60)) $((ly + 19 + 43 + 6))
rd_expect_clipboard "Thanks 4 waiting" "clipboard after pressing library row 4"

kill -0 "$APP" || rd_fail "Replydeck ended"
echo "PASS"
