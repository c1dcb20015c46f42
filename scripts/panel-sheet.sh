#!/usr/bin/env bash
# Screenshots of the panel, its list of set 1 unrolled, at ratio 1, 1.5 and 2
# on a private 2560x1600 display with a plain blue desktop, side by side on
# one contact sheet. Usage: scripts/panel-sheet.sh [OUT.png] (out/panel-scales.png)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/out/panel-scales.png}
replydeck=$here/build/replydeck
[ -x "$replydeck" ] || { echo "build the program first (scripts/setup.sh)" >&2; exit 1; }
. "$here/tests/desktop/lib.sh"
rd_own_display 2560x1600
xsetroot -solid '#3a6ea5'
export XDG_DATA_HOME=$RD_TMP/data

shots=()
for ratio in 1 1.5 2; do
  rd_start "$RD_TMP/replydeck-$ratio.out" env QT_SCALE_FACTOR=$ratio "$replydeck"
  app=$RD_LAST_PID
  id=$(rd_wait_window --role "^bl$" 10)
  rd_wait_viewable "$id" panel
  sleep 0.5
  read -r x y w h < <(rd_geometry "$id")
  # Set button 1 (24,405,16,15), then the pointer away from the panel.
  xdotool mousemove --sync "$(awk -v x="$x" -v r="$ratio" 'BEGIN{print int(x + 32 * r)}')" \
    "$(awk -v y="$y" -v r="$ratio" 'BEGIN{print int(y + 412 * r)}')" click 1
  xdotool mousemove 10 10
  sleep 0.6
  import -window root -crop "$((w + 40))x$((h + 40))+$((x - 20))+$((y - 20))" +repage \
    "$RD_TMP/panel-$ratio.png"
  shots+=(-label "ratio $ratio (${w}x${h})" "$RD_TMP/panel-$ratio.png")
  kill "$app"; wait "$app" 2>/dev/null || true
done
mkdir -p "$(dirname "$out")"
montage "${shots[@]}" -tile 3x1 -geometry +12+12 -background white "$out"
echo "wrote $out"
