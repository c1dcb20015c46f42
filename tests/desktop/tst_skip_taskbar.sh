#!/usr/bin/env bash
# Under window managers other than openbox, the panel and the find window stay
# out of the task bar: fluxbox and icewm give a window a task-bar button when
# "skip task bar" is only on the window before it is mapped, so the program
# asks them again once it is. Each window manager on a display of its own.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
replydeck=$(rd_bin replydeck)
export XDG_DATA_HOME="$RD_TMP/data" XDG_CONFIG_HOME="$RD_TMP/config"

# Waits up to 5 s until window $1's _NET_WM_STATE holds "skip task bar", and
# "skip pager" too where the window manager knows it (fluxbox does not, and
# drops it).
expect_skipped() {
  local id=$1 what=$2 states="" pager="" deadline=$((SECONDS + 5))
  [[ "$(xprop -root _NET_SUPPORTED)" == *_NET_WM_STATE_SKIP_PAGER* ]] && pager=_NET_WM_STATE_SKIP_PAGER
  while :; do
    states=$(xprop -id "$id" _NET_WM_STATE 2>/dev/null || true)
    [[ "$states" == *_NET_WM_STATE_SKIP_TASKBAR* && "$states" == *"$pager"* ]] && return 0
    ((SECONDS < deadline)) || rd_fail "$what under $wm is not kept out of the task bar: $states"
    sleep 0.05
  done
}

for wm in fluxbox icewm; do
  command -v "$wm" >/dev/null || rd_fail "$wm is not installed (scripts/setup.sh installs it)"
  rd_own_display 1280x960 "$wm"
  rd_start "$RD_TMP/replydeck-$wm.out" "$replydeck" --find
  app=$RD_LAST_PID
  panel=$(rd_wait_window --role '^bl$' 10)
  rd_wait_viewable "$panel" "panel under $wm"
  expect_skipped "$panel" panel
  search=$(rd_wait_window --role '^search$' 10)
  rd_wait_viewable "$search" "find window under $wm"
  expect_skipped "$search" "find window"
  # Hidden and shown again: fluxbox forgets the state of a window it no
  # longer manages, and Qt maps the same window once more. (Not under icewm:
  # there the find window does not get the keyboard even when clicked, so
  # Escape cannot close it.)
  if [ "$wm" = fluxbox ]; then
    xdotool windowactivate --sync "$search" 2>/dev/null || true
    xdotool key Escape
    for _ in $(seq 100); do rd_viewable "$search" || break; sleep 0.05; done
    rd_viewable "$search" && rd_fail "the find window under $wm stays shown after Escape"
    "$replydeck" --find || rd_fail "replydeck --find to the running copy under $wm failed"
    for _ in $(seq 200); do rd_viewable "$search" && break; sleep 0.05; done
    rd_viewable "$search" || rd_fail "the find window under $wm is not shown again by --find"
    expect_skipped "$search" "find window shown again"
  fi
  kill "$app"
  wait "$app" 2>/dev/null || true
  stop_private_display
  RD_OWN_DISPLAY=0
done
echo "PASS: tst_skip_taskbar"
