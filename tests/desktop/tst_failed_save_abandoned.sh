#!/usr/bin/env bash
# A save that keeps failing (a folder stands where Data1.dat was). A probe
# found the editor then ignored its close and the panel stayed disabled:
# only killing the program ended it. Now Esc asks whether to discard the
# text, the default answer copies it to the clipboard first, the editor goes
# and the panel works again.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"

rd_start_panel main
# Set 1, then the edit icon beside row 3.
rd_open_editor
for _ in $(seq 40); do
  [ "$(xdotool getwindowfocus)" = "$((EDITOR))" ] && break
  sleep 0.05
done
xdotool key --clearmodifiers ctrl+a BackSpace
rd_type "typed and kept"
sleep 0.2

rm "$data/Data1.dat"
mkdir "$data/Data1.dat"
read -r ex ey _ _ < <(rd_geometry "$EDITOR")
rd_click $((ex + 93)) $((ey + 129)) # save
box=$(rd_wait_dialog "$APP" 5)
rd_answer_dialog "$box" Return
sleep 0.3
rd_viewable "$EDITOR" || rd_fail "the editor went after a failed save"

# Esc in the editor: the question, answered with its default (copy, then
# discard).
xdotool windowactivate --sync "$EDITOR" 2>/dev/null || xdotool windowfocus --sync "$EDITOR"
xdotool key --clearmodifiers Escape
question=$(rd_wait_dialog "$APP" 5)
rd_answer_dialog "$question" Return
for _ in $(seq 60); do rd_viewable "$EDITOR" || break; sleep 0.05; done
rd_viewable "$EDITOR" && rd_fail "the editor is still open after the text was discarded"
rd_assert_eq "typed and kept" "$(rd_clipboard)" "clipboard after discarding"

# The panel takes presses again: row 2 goes to the clipboard.
xdotool mousemove --sync $((PX + 122)) $((PY + 24))
sleep 0.2
xdotool click 1
sleep 0.3
row2=$(rd_clipboard)
[ -n "$row2" ] && [ "$row2" != "typed and kept" ] || rd_fail "the panel did not take the press: '$row2'"
kill -0 "$APP" 2>/dev/null || rd_fail "Replydeck ended"
echo "PASS"
