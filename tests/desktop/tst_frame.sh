#!/usr/bin/env bash
# The program's frame on a real X server: splash and panel at their places,
# click-through on the key colour, staying on top, dragging by the face, and a
# second copy that only shows its notice.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)


# A program of another kind under the panel's see-through part.
rd_start_chatpeer 700,160

rd_start "$RD_TMP/first.out" "$replydeck"
first=$RD_LAST_PID
# The splash lives about a second: look for it by its size and place at once.
found=""
for _ in $(seq 200); do
  if xwininfo -root -tree | grep -E '"Replydeck".* 100x98[+-][0-9]+[+-][0-9]+ +[+]599[+]487' >/dev/null; then found=1; break; fi
  sleep 0.02
done
[ -n "$found" ] || rd_fail "no 100x98 splash at 599,487: $(xwininfo -root -tree | grep Replydeck)"
panel=$(rd_wait_window --role "^bl$" 5 || { cat "$RD_TMP/first.out.err" >&2; exit 1; })
rd_wait_viewable "$panel" panel
rd_assert_eq "600 100 349 484" "$(rd_geometry "$panel")" "panel geometry"
# It carries the program's icon, at 16 to 64 px only.
icons=$(xprop -id "$panel" _NET_WM_ICON | grep -oE 'Icon \([0-9]+ x [0-9]+\)' | tr '\n' ' ')
rd_assert_match "Icon \(16 x 16\).*Icon \(64 x 64\)" "$icons" "the panel's icon"
rd_assert_eq "" "$(grep -oE '(128|256|512) x' <<<"$icons")" "icon sizes above 64 px"
sleep 0.3

# A click on magenta reaches the window below the panel.
before=$(rd_lines "$CHATPEER_OUT")
rd_click "$CHAT_SEND_X" "$CHAT_SEND_Y"
rd_expect_line "$CHATPEER_OUT" '^SENT:' "click through the panel's key colour" 5 "$before"

# The chat program now is the active window, and still the panel is above it.
stack=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -oE '0x[0-9a-f]+' | tr '\n' ' ')
chat=$(rd_wait_window --name '^chatpeer$' 5)
pos_of() {
  local i=0 w
  for w in $stack; do
    [ $((w)) -eq $(($1)) ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}
[ "$(pos_of "$panel")" -gt "$(pos_of "$chat")" ] ||
  rd_fail "panel is not above the chat program after it was clicked: $stack"

# A press on the figure reaches the panel: dragging its face moves it.
xdotool mousemove --sync 640 555 mousedown 1
xdotool mousemove --sync 660 560
xdotool mousemove --sync 700 575
xdotool mouseup 1
sleep 0.3
rd_assert_eq "660 120 349 484" "$(rd_geometry "$panel")" "panel after dragging its face by 60,20"

# A second copy shows only its notice; the first copy and its files stay.
sums=$(cd "$data" && md5sum ./*)
rd_start "$RD_TMP/second.out" "$replydeck"
second=$RD_LAST_PID
notice=$(rd_wait_window --role '^zStop$' 5)
rd_wait_viewable "$notice" notice
read -r nx ny nw nh < <(rd_geometry "$notice")
((nx >= 100 && nx <= 199 && ny >= 100 && ny <= 199)) ||
  rd_fail "notice at $nx,$ny, outside 100..199"
rd_assert_eq "274 55" "$nw $nh" "notice size"
# Right-click on a pixel of the notice picture that is not see-through.
xdotool mousemove --sync $((nx + 137)) $((ny + 27)) click 3
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && rd_fail "the second copy did not end on a right click"
kill -0 "$first" 2>/dev/null || rd_fail "the first copy ended too"
rd_assert_eq "$sums" "$(cd "$data" && md5sum ./*)" "data files after the second copy"
rd_viewable "$panel" || rd_fail "the first copy's panel disappeared"
echo "PASS"
