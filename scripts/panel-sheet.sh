#!/usr/bin/env bash
# Screenshots of the panel, its list of set 1 unrolled, at ratio 1, 1.5 and 2
# on a private 2560x1600 display with a plain blue desktop, side by side on
# one contact sheet. Usage: scripts/panel-sheet.sh [OUT.png] (out/panel-scales.png)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/out/panel-scales.png}
replydeck=$here/build/replydeck
[ -x "$replydeck" ] || { echo "build the program first (scripts/setup.sh)" >&2; exit 1; }
. "$here/scripts/xsession.sh"
tmp=$(mktemp -d)
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  stop_private_display
  rm -rf "$tmp"
}
trap cleanup EXIT
start_private_display 2560x1600
xsetroot -solid '#3a6ea5'
export XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp

shots=()
for ratio in 1 1.5 2; do
  QT_SCALE_FACTOR=$ratio "$replydeck" >/dev/null 2>&1 &
  app=$!
  id=""
  for _ in $(seq 100); do
    id=$(xdotool search --role '^bl$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable && break
    sleep 0.1
  done
  sleep 0.5
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  # Set button 1 (24,405,16,15), then the pointer away from the panel.
  xdotool mousemove --sync "$(awk -v x="$x" -v r="$ratio" 'BEGIN{print int(x + 32 * r)}')" \
    "$(awk -v y="$y" -v r="$ratio" 'BEGIN{print int(y + 412 * r)}')" click 1
  xdotool mousemove 10 10
  sleep 0.6
  import -window root -crop "$((w + 40))x$((h + 40))+$((x - 20))+$((y - 20))" +repage \
    "$tmp/panel-$ratio.png"
  shots+=(-label "ratio $ratio (${w}x${h})" "$tmp/panel-$ratio.png")
  kill "$app"; wait "$app" 2>/dev/null || true
  app=""
done
mkdir -p "$(dirname "$out")"
montage "${shots[@]}" -tile 3x1 -geometry +12+12 -background white "$out"
echo "wrote $out"
