#!/usr/bin/env bash
# Sets everything up and starts Replydeck on the current X display, or on a
# private virtual display (with a screenshot) when there is none.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
RD_BUILD_TARGETS=replydeck "$here/scripts/setup.sh" "$here/build"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$here/build/replydeck"
fi
. "$here/scripts/xsession.sh"
trap stop_private_display EXIT
start_private_display
"$here/build/replydeck" &
app=$!
trap 'kill $app 2>/dev/null; stop_private_display' EXIT
sleep 2.5
mkdir -p "$here/out"
shot="$here/out/screenshot.png"
import -display "$DISPLAY" -window root "$shot"
echo "No X display found: Replydeck runs on private display $DISPLAY; screenshot in $shot (Ctrl+C stops it)."
wait $app
