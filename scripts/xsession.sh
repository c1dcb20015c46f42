# Sourced: starts a private Xvfb display with openbox and exports DISPLAY.
# The caller's EXIT trap should call stop_private_display.
start_private_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x960x24 -nolisten tcp >/dev/null 2>&1 &
  RD_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  openbox >/dev/null 2>&1 &
  RD_WM_PID=$!
  # openbox is ready once the root window names its check window
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}
stop_private_display() {
  [ -n "${RD_WM_PID:-}" ] && kill "$RD_WM_PID" 2>/dev/null || true
  [ -n "${RD_XVFB_PID:-}" ] && kill "$RD_XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
}
