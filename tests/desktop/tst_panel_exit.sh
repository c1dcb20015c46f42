#!/usr/bin/env bash
# The panel's exit button on a real X server: it stores where the panel
# stands, every window goes and the program ends; the next start opens the
# panel at that place.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)

# Windows of process PID that are mapped.
mapped_windows_of() {
  local w n=0
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    rd_viewable "$w" && n=$((n + 1))
  done
  echo "$n"
}

# Ends the program by its exit button (button 7 at 4,459, 18 x 18) on the
# panel at X,Y; fails unless it ends with status 0.
press_exit() {
  local pid=$1 status
  rd_click $(($2 + 13)) $(($3 + 468))
  for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && rd_fail "the program is still running after the exit button"
  wait "$pid" && status=0 || status=$?
  rd_assert_eq 0 "$status" "exit status"
}

# A first start, left at once: the place it opened at is kept.
rd_start "$RD_TMP/zero.out" "$replydeck"
zero=$RD_LAST_PID
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" panel
rd_assert_eq "600 100 349 484" "$(rd_geometry "$panel")" "panel on a first start"
sleep 0.5
press_exit "$zero" 600 100
rd_assert_eq "5802000064000000" "$(od -An -tx1 "$data/Top.dat" | tr -d ' \n')" \
  "Top.dat after an exit where the panel opened: 600 and 100"

rd_start "$RD_TMP/first.out" "$replydeck"
first=$RD_LAST_PID
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" panel
rd_assert_eq "600 100 349 484" "$(rd_geometry "$panel")" "panel on the second start"
sleep 0.3

# Open the settings menu so that more than one window is up at the exit.
rd_click 607 535
menu=$(rd_wait_window --role "^zHlp$" 5)
rd_wait_viewable "$menu" menu

# Drag the panel by its face to 460,230.
xdotool mousemove --sync 640 555 mousedown 1
xdotool mousemove --sync 600 600
xdotool mousemove --sync 500 685
xdotool mouseup 1
sleep 0.3
after=$(rd_geometry "$panel")
[ "$after" = "-140 130 349 484" ] &&
  rd_fail "panel after the drag: moved by the pointer's way from 0,0, so the program took its panel to stand at 0,0 while it stood at 600,100"
rd_assert_eq "460 230 349 484" "$after" "panel after the drag"

press_exit "$first" 460 230
rd_assert_eq "cc010000e6000000" "$(od -An -tx1 "$data/Top.dat" | tr -d ' \n')" \
  "Top.dat: 460 and 230 as little-endian 32-bit numbers"

rd_start "$RD_TMP/second.out" "$replydeck"
second=$RD_LAST_PID
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" panel
rd_assert_eq "460 230 349 484" "$(rd_geometry "$panel")" "panel on the next start"
kill -0 "$second" 2>/dev/null || rd_fail "the second start ended"
rd_assert_eq 1 "$(mapped_windows_of "$second")" "windows shown after the next start"

# `replydeck --quit` (an installer's way) ends it as the exit button does: the
# panel's place is stored, and the command returns once the program is gone.
xdotool mousemove --sync 500 685 mousedown 1
xdotool mousemove --sync 450 640
xdotool mousemove --sync 400 585
xdotool mouseup 1
sleep 0.3
rd_assert_eq "360 130 349 484" "$(rd_geometry "$panel")" "panel after the second drag"
status=0
"$replydeck" --quit >"$RD_TMP/quit.out" 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of --quit ($(cat "$RD_TMP/quit.out"))"
kill -0 "$second" 2>/dev/null && rd_fail "--quit returned while the program still runs"
wait "$second" && status=0 || status=$?
rd_assert_eq 0 "$status" "the program's exit status after --quit"
rd_assert_eq "6801000082000000" "$(od -An -tx1 "$data/Top.dat" | tr -d ' \n')" \
  "Top.dat after --quit: 360 and 130"
status=0
"$replydeck" --quit >"$RD_TMP/quit.out" 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of --quit with no copy running"
echo "PASS"
