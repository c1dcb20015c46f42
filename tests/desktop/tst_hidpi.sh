#!/usr/bin/env bash
# The panel on a scaled desktop (ratio 2) on a 2560x1600 screen of its own,
# once through QT_SCALE_FACTOR=2 and once through "Xft.dpi: 192" in the X
# resources, as desktops set it at 200 %: the figure is drawn at twice its
# size, no key-colour pixel reaches the screen, set button 1 unrolls the list,
# a phrase in send mode 2 reaches a stand-in chat program at its physical
# points, and the crosshair records the physical pointer position, each both
# ways.
. "$(dirname "$0")/lib.sh"
rd_own_display 2560x1600

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
mouse="$data/Mouse.dat"
replydeck=$(rd_bin replydeck)

field() { od -An -t d4 -j $(($1 - 1)) -N 4 "$mouse" | tr -d ' '; }
# One screenshot of the whole screen, read by the two counts below.
shot() { import -window root "$RD_TMP/shot.png" 2>/dev/null; }
# Pixels of the last screenshot's rectangle W H X Y that are neither black,
# white nor magenta: on the black-and-white root, the drawn figure.
drawn() {
  convert "$RD_TMP/shot.png" -crop "$1x$2+$3+$4" +repage -fill black -opaque white \
    -fill black -opaque magenta -fill white +opaque black -format "%[fx:round(mean*w*h)]" info:
}
magenta_on_screen() {
  convert "$RD_TMP/shot.png" -fill black +opaque magenta -fill white -opaque magenta \
    -format "%[fx:round(mean*w*h)]" info:
}
# Screenshots until the command given holds, for up to 5 s: a window is
# drawn and its shape set a moment after it maps. The last screenshot stays
# for the assertions that follow.
shot_until() {
  local deadline=$((SECONDS + 5))
  while :; do
    shot
    "$@" && return 0
    ((SECONDS < deadline)) || return 0
    sleep 0.2
  done
}
# The figure at ratio 2: about four times the 1x picture's pixels.
figure_drawn() {
  local n
  n=$(drawn "$pw" "$ph" "$px" "$py")
  ((n >= figure_1x * 36 / 10 && n <= figure_1x * 44 / 10)) && [ "$(magenta_on_screen)" = 0 ]
}
list_drawn() {
  (($(drawn "$pw" "$ph" "$px" "$py") > before + 20000)) && [ "$(magenta_on_screen)" = 0 ]
}

# The same count in the figure's part of the 1x picture.
figure_1x=$(convert "$RD_SOURCE_DIR/assets/bl.png" -crop 349x104+0+380 +repage \
  -fill black -opaque white -fill black -opaque magenta -fill white +opaque black \
  -format "%[fx:round(mean*w*h)]" info:)

# The chat stand-in unscaled: the points it reports are physical pixels.
QT_ENABLE_HIGHDPI_SCALING=0 rd_start_chatpeer 100,1100

# run_scaled NAME ENV...: the whole round at ratio 2.
run_scaled() {
  local name=$1 panel px py pw ph before after count row_x row_y
  shift
  rm -f "$data/Top.dat"
  rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
  rd_start "$RD_TMP/replydeck-$name.out" env "$@" "$replydeck"
  APP=$RD_LAST_PID
  panel=$(rd_wait_window --role "^bl$" 10)
  rd_wait_viewable "$panel" "panel ($name)"
  read -r px py pw ph < <(rd_geometry "$panel")
  # Top.dat's 600, 100 are the desktop's logical pixels.
  rd_assert_eq "1200 200 698 968" "$px $py $pw $ph" "panel place and size ($name)"
  shot_until figure_drawn
  rd_assert_eq 0 "$(magenta_on_screen)" "key-colour pixels on the screen ($name)"
  before=$(drawn "$pw" "$ph" "$px" "$py")
  echo "$name: figure $before device pixels (1x picture: $figure_1x)" >&2
  ((before >= figure_1x * 36 / 10 && before <= figure_1x * 44 / 10)) ||
    rd_fail "$name: the figure shows $before pixels, about 4 x $figure_1x expected"

  # Set button 1 (24,405,16,15) unrolls the list.
  rd_click $((px + 2 * 32)) $((py + 2 * 412))
  shot_until list_drawn
  after=$(drawn "$pw" "$ph" "$px" "$py")
  echo "$name: with the list $after device pixels" >&2
  ((after > before + 20000)) || rd_fail "$name: set button 1 did not unroll the list ($before -> $after)"
  rd_assert_eq 0 "$(magenta_on_screen)" "key-colour pixels with the list shown ($name)"

  # Row 3's text, pressed: send mode 2 clicks the chat program's points.
  before=$(rd_lines "$CHATPEER_OUT")
  row_x=$((px + 2 * 122))
  row_y=$((py + 2 * (2 + 16 * 2 + 6)))
  xdotool mousemove --sync "$row_x" "$row_y"
  sleep 0.1
  # Not rd_click: a --sync move to where the pointer is waits for a move
  # that never comes.
  xdotool click 1
  rd_wait_clipboard "$name: row 3 pressed"
  rd_expect_exact "SENT:$CLIPBOARD" "$name: phrase delivered and sent" 5 "$before"
  # The pointer is put back at the send's next step.
  rd_expect_pointer "$row_x" "$row_y" "$name: pointer put back after the send"
  PX=$px PY=$py
}

# record_point NAME: the crosshair records a physical point. Settings button
# (-1,426,18,18), the menu's "启动自动发话" (10,49,86,19), the red crosshair
# button (14,31,31,30), all at ratio 2.
record_point() {
  local name=$1 menu mx my settings sx sy sw sh cross tx ty ok cx cy centre
  rd_click $((PX + 2 * 7)) $((PY + 2 * 435))
  menu=$(rd_wait_window --role "^zHlp$" 5)
  rd_wait_viewable "$menu" menu
  sleep 0.3
  read -r mx my _ _ < <(rd_geometry "$menu")
  rd_click $((mx + 2 * 53)) $((my + 2 * 58))
  settings=$(rd_wait_window --role "^Tsz$" 5)
  rd_wait_viewable "$settings" "settings window"
  sleep 0.3
  read -r sx sy sw sh < <(rd_geometry "$settings")
  rd_assert_eq "792 446" "$sw $sh" "settings window size at ratio 2 ($name)"
  rd_click $((sx + 2 * 29)) $((sy + 2 * 46))
  cross=$(rd_wait_window --role "^Tuo1$" 5)
  rd_wait_viewable "$cross" "red crosshair"
  # An odd physical point, which no logical pixel's corner reaches.
  tx=1701 ty=1301
  xdotool mousemove --sync "$tx" "$ty"
  ok=0
  for _ in $(seq 100); do
    read -r cx cy _ _ < <(rd_geometry "$cross")
    # The centre pixel (12, 12) covers device pixels 24 and 25.
    if ((tx - cx >= 24 && tx - cx <= 25 && ty - cy >= 24 && ty - cy <= 25)); then ok=1; break; fi
    sleep 0.02
  done
  ((ok)) || rd_fail "$name: the crosshair stands at $cx,$cy: its centre is not under the pointer at $tx,$ty"
  centre=$(import -window root -crop "1x1+$tx+$ty" +repage png:- 2>/dev/null | convert png:- -format "%[hex:p{0,0}]" info:)
  rd_assert_eq "C8161D" "$centre" "colour under the pointer, the cross's centre ($name)"
  xdotool click 1
  for _ in $(seq 40); do [ "$(field 10)" = "$tx" ] && break; sleep 0.05; done
  rd_assert_eq "$tx $ty" "$(field 10) $(field 15)" "point 1 recorded in physical pixels ($name)"
  # Clicked, it stays where it was carried: Qt, told of the place only now,
  # moves it nowhere.
  sleep 0.3
  rd_assert_eq "$cx $cy" "$(rd_geometry "$cross" | cut -d' ' -f1,2)" "crosshair after its click ($name)"
}

stop_app() {
  kill "$APP" 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
}

# ------------------------------------------------------------ QT_SCALE_FACTOR=2
run_scaled factor QT_SCALE_FACTOR=2
record_point factor
stop_app

# ------------------------------------------------------------ Xft.dpi: 192
echo "Xft.dpi: 192" | xrdb -merge
run_scaled xft -u QT_SCALE_FACTOR
record_point xft
stop_app
echo "PASS"
