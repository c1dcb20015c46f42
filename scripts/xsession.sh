# Sourced: starts a private Xvfb display with openbox and exports DISPLAY.
# The caller's EXIT trap should call stop_private_display.
# start_private_display [WIDTHxHEIGHT [WINDOW_MANAGER]]
#   (1280x960 and openbox unless given; another window manager, such as
#   fluxbox or icewm, runs with a home folder of its own that is removed
#   with the display, so that it neither reads nor writes the user's)
start_private_display() {
  local try
  # A window manager that does not come up (seen once on a loaded machine, at
  # 2560x1600) gets a fresh server and another go rather than failing the test.
  for try in 1 2 3; do
    rd_xsession_try "${1:-1280x960}" "${2:-openbox}" && return 0
    stop_private_display
    [ "$try" -lt 3 ] && echo "xsession: trying again with a new display" >&2
  done
  return 1
}
rd_xsession_try() {
  local dir n="" size=$1 wm=$2 log
  dir=$(mktemp -d)
  # Xvfb picks a free display number itself and writes it once it accepts
  # connections; choosing one here would race with other sessions starting.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  RD_XVFB_PID=$!
  for _ in $(seq 200); do
    n=$(head -n1 "$dir/display" 2>/dev/null || true)
    [ -n "$n" ] && break
    kill -0 "$RD_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -rf "$dir"
  if [ -z "$n" ]; then
    echo "xsession: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$n"
  # the window manager's own words are kept to be shown if it fails
  RD_WM_HOME=$(mktemp -d)
  log=$RD_WM_HOME/wm.log
  if [ "$wm" = openbox ]; then
    openbox >"$log" 2>&1 &
  else
    command -v "$wm" >/dev/null || { echo "xsession: $wm is not installed" >&2; return 1; }
    # another window manager runs with a home folder of its own
    HOME=$RD_WM_HOME "$wm" >"$log" 2>&1 &
  fi
  RD_WM_PID=$!
  # the window manager is ready once the root window names its check window
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$RD_WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$RD_WM_PID" 2>/dev/null; then
    echo "xsession: $wm did not start on $DISPLAY" >&2
  else
    echo "xsession: $wm ended on $DISPLAY before it was ready" >&2
  fi
  sed -n '1,20s/^/xsession: | /p' "$log" >&2
  return 1
}
stop_private_display() {
  [ -n "${RD_WM_PID:-}" ] && kill "$RD_WM_PID" 2>/dev/null || true
  [ -n "${RD_XVFB_PID:-}" ] && kill "$RD_XVFB_PID" 2>/dev/null || true
  # only our own two: the caller may have other background jobs running.
  # fluxbox can hang on a lost server while it shuts down: at most 2 s.
  if [ -n "${RD_WM_PID:-}" ]; then
    for _ in $(seq 40); do kill -0 "$RD_WM_PID" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$RD_WM_PID" 2>/dev/null || true
    wait "$RD_WM_PID" 2>/dev/null || true
  fi
  [ -n "${RD_XVFB_PID:-}" ] && wait "$RD_XVFB_PID" 2>/dev/null || true
  RD_WM_PID=""
  RD_XVFB_PID=""
  if [ -n "${RD_WM_HOME:-}" ]; then rm -rf "$RD_WM_HOME"; fi
  RD_WM_HOME=""
}
