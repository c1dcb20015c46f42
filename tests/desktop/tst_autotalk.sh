#!/usr/bin/env bash
# Automatic talk on a real X server: the settings window opened from the
# menu, both target points calibrated by carrying the crosshairs onto another
# program's text field and send button, the test send typing "您好！" there and
# pressing its button, and a point left on its own crosshair button refusing
# the test with its notice and without any click.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
mouse="$XDG_DATA_HOME/Replydeck/Mouse.dat"
replydeck=$(rd_bin replydeck)

wait_gone() {
  for _ in $(seq 100); do rd_viewable "$1" || return 0; sleep 0.05; done
  rd_fail "window $1 ($2) is still shown"
}
# Waits until window $1 stands at "$2" ("X Y" or "X Y W H"); the window
# manager may report a new window's first place a moment late.
expect_place() {
  local got
  for _ in $(seq 60); do
    got=$(rd_geometry "$1")
    [ "$(echo "$got" | cut -d' ' -f1-$(echo "$2" | wc -w))" = "$2" ] && return 0
    sleep 0.05
  done
  rd_fail "$3: expected '$2', got '$got'"
}
# The 32-bit little-endian number at byte position $1 (counted from 1).
field() { od -An -t d4 -j $(($1 - 1)) -N 4 "$mouse" | tr -d ' '; }
pointer() { xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }
# A checksum of what the screen shows in a rectangle X Y W H.
snapshot() { import -window root -crop "$3x$4+$1+$2" rgb:- 2>/dev/null | md5sum; }

rd_start_chatpeer 100,700
rd_start "$RD_TMP/replydeck.out" "$replydeck"
app=$RD_LAST_PID
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" panel
expect_place "$panel" "600 100" "panel place on a fresh start"
read -r px py _ _ < <(rd_geometry "$panel")
sleep 0.3

# Settings button of the panel (-1,426,18,18), then "启动自动发话" (10,49,86,19).
rd_click $((px + 7)) $((py + 435))
menu=$(rd_wait_window --role "^zHlp$" 5)
rd_wait_viewable "$menu" menu
expect_place "$menu" "$((px - 120)) $((py + 360))" "menu place"
read -r mx my _ _ < <(rd_geometry "$menu")
rd_click $((mx + 53)) $((my + 58))
settings=$(rd_wait_window --role "^Tsz$" 5)
rd_wait_viewable "$settings" "settings window"
expect_place "$settings" "$((px - 1)) $((py + 260)) 396 223" "settings window place and size"
read -r sx sy _ _ < <(rd_geometry "$settings")
rd_assert_eq 2 "$(field 30)" "send mode stored by the menu"
sleep 0.3

# Red crosshair button (14,31,31,30) → point 1 on the chat program's input box.
rd_click $((sx + 29)) $((sy + 46))
cross=$(rd_wait_window --role "^Tuo1$" 5)
rd_wait_viewable "$cross" "red crosshair"
rd_carry_crosshair "$cross" "$CHAT_INPUT_X" "$CHAT_INPUT_Y"
for _ in $(seq 40); do [ "$(field 10)" = "$CHAT_INPUT_X" ] && break; sleep 0.05; done
rd_assert_eq "$CHAT_INPUT_X $CHAT_INPUT_Y" "$(field 10) $(field 15)" "point 1 in Mouse.dat"
wait_gone "$cross" "red crosshair a second after its click"

# Blue crosshair button (15,69,30,30) → point 2 on the send button.
rd_click $((sx + 30)) $((sy + 84))
cross=$(rd_wait_window --role "^Tuo2$" 5)
rd_wait_viewable "$cross" "blue crosshair"
rd_carry_crosshair "$cross" "$CHAT_SEND_X" "$CHAT_SEND_Y"
for _ in $(seq 40); do [ "$(field 20)" = "$CHAT_SEND_X" ] && break; sleep 0.05; done
rd_assert_eq "$CHAT_SEND_X $CHAT_SEND_Y" "$(field 20) $(field 25)" "point 2 in Mouse.dat"
rd_assert_eq "$CHAT_INPUT_X $CHAT_INPUT_Y 2" "$(field 10) $(field 15) $(field 30)" \
  "point 1 and the mode after recording point 2"
wait_gone "$cross" "blue crosshair a second after its click"

# The test button (271,105,82,19): click, "您好！", click on the send button.
test_x=$((sx + 312))
test_y=$((sy + 114))
before=$(rd_lines "$CHATPEER_OUT")
rd_click "$test_x" "$test_y"
rd_expect_line "$CHATPEER_OUT" '^SENT:您好！$' "the test send pressed the chat program's button" 6 "$before"
rd_expect_line "$CHATPEER_OUT" '^TEXT:您好！$' "the test send typed into the chat program" 0 "$before"
sleep 0.8
rd_assert_eq "$test_x $test_y" "$(pointer)" "pointer back where it was after the test"
marker=$(rd_wait_window --role "^Tuo3$" 2)
rd_viewable "$marker" && rd_fail "the arrow marker is still shown after the test"

# Red crosshair clicked where it opens: the point lies on its own button.
rd_click $((sx + 29)) $((sy + 46))
cross=$(rd_wait_window --role "^Tuo1$" 5)
rd_wait_viewable "$cross" "red crosshair, second time"
sleep 0.2
xdotool click 1
for _ in $(seq 40); do [ "$(field 10)" = "$((sx + 29))" ] && break; sleep 0.05; done
rd_assert_eq "$((sx + 29)) $((sy + 46))" "$(field 10) $(field 15)" "point 1 on the crosshair button"
wait_gone "$cross" "red crosshair after the second recording"

# The notice "请把十字标移出" of point 1 lies at 42,36 (130 × 20).
notice_before=$(snapshot $((sx + 42)) $((sy + 36)) 130 20)
before=$(rd_lines "$CHATPEER_OUT")
rd_click "$test_x" "$test_y"
sleep 0.4
notice_after=$(snapshot $((sx + 42)) $((sy + 36)) 130 20)
[ "$notice_before" != "$notice_after" ] || rd_fail "no notice shown for the refused point"
rd_expect_no_line "$CHATPEER_OUT" '^(TEXT|SENT):' "refused test reached the chat program" 2.5 "$before"
rd_assert_eq "$test_x $test_y" "$(pointer)" "pointer untouched by a refused test"

kill -0 "$app" || rd_fail "Replydeck ended"
echo "PASS"
