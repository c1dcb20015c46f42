#!/usr/bin/env bash
# Two monitors side by side on one 3840x1080 screen of its own (RandR
# monitors, as xrandr --setmonitor makes them): a panel stored on the right
# monitor opens there, one stored across the seam opens at the default place,
# and when the right monitor goes away while the program runs, the panel
# comes back to the default place on the one that is left.
. "$(dirname "$0")/lib.sh"
rd_own_display 3840x1080

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)
mkdir -p "$data"

xrandr --setmonitor left 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor right 1920/508x1080/286+1920+0 none >/dev/null
rd_assert_match "Monitors: 2" "$(xrandr --listmonitors | head -n1)" "monitors made"

write_top() { printf "$(rd_le32 "$1")$(rd_le32 "$2")" >"$data/Top.dat"; }
# Waits until window $1 stands at "X Y"; fails with WHAT.
expect_place() {
  local got
  for _ in $(seq 60); do
    read -r gx gy _ _ < <(rd_geometry "$1")
    got="$gx $gy"
    [ "$got" = "$2" ] && return 0
    sleep 0.05
  done
  rd_fail "$3: expected '$2', got '$got'"
}
start_panel() {
  rd_start "$RD_TMP/replydeck-$1.out" "$replydeck"
  APP=$RD_LAST_PID
  PANEL=$(rd_wait_window --role "^bl$" 10)
  rd_wait_viewable "$PANEL" "panel ($1)"
}
stop_panel() {
  kill "$APP" 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
}

# The figure spans -1..79 across and 399..479 down from the panel's corner.
write_top 1880 300
start_panel seam
expect_place "$PANEL" "600 100" "a figure across the seam of the monitors"
stop_panel

write_top 2500 300
start_panel right
expect_place "$PANEL" "2500 300" "a panel stored on the right monitor"
sleep 0.5
xrandr --delmonitor right >/dev/null
expect_place "$PANEL" "600 100" "the panel after its monitor was removed"
kill -0 "$APP" 2>/dev/null || rd_fail "the program ended when a monitor went away"
# The file keeps its place until the panel's exit button stores a new one.
rd_assert_eq "2500 300" "$(od -An -t d4 -N 8 "$data/Top.dat" | xargs)" "Top.dat"
stop_panel
echo "PASS"
