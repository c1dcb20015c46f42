#!/usr/bin/env bash
# The phrase editor on a real X server: opened from the panel's edit icon it
# takes the keyboard, Chinese text arrives the way Qt's X input path delivers
# committed text, the save writes the slot in GBK, and the row shows it.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"

# Slot k of a phrase file as hex: its 200 bytes from offset k*200-1.
slot_hex() {
  dd if="$1" bs=1 skip=$(($2 * 200 - 1)) count=200 status=none | od -An -tx1 -v | tr -d ' \n'
}

# Gives each character of $1 a key of its own, on keys the keymap leaves
# unused, and prints the keysym names to press. Binding them all before the
# program reads the keymap means no character can race a key remapping.
bind_characters() {
  local km="$RD_TMP/keymap.xkb" free lines="" names="" c hex i=0
  xkbcomp -xkb "$DISPLAY" "$km" 2>/dev/null || rd_fail "cannot read the keymap"
  mapfile -t free < <(comm -23 \
    <(awk '/^xkb_keycodes/,/^};/' "$km" | grep -oE '<[A-Z0-9]+> *= *[0-9]+;' |
      grep -oE '<[A-Z0-9]+>' | sort -u) \
    <(awk '/^xkb_symbols/,/^};/' "$km" | grep -oE 'key +<[A-Z0-9]+>' |
      grep -oE '<[A-Z0-9]+>' | sort -u))
  for ((n = 0; n < ${#1}; n++)); do
    c=${1:n:1}
    hex=$(printf '%s' "$c" | iconv -f UTF-8 -t UTF-32BE | od -An -tx1 | tr -d ' \n' | sed 's/^0*//')
    hex=${hex^^}
    if [[ " $names " != *" U$hex "* ]]; then
      ((i < ${#free[@]})) || rd_fail "no unused key left for '$c'"
      lines+="    key ${free[i]} { [ U$hex ] };"$'\n'
      i=$((i + 1))
    fi
    names+=" U$hex"
  done
  awk -v add="$lines" '/^xkb_symbols/{s=1} s && /^};/{printf "%s", add; s=0} {print}' "$km" >"$km.new"
  xkbcomp "$km.new" "$DISPLAY" 2>/dev/null || rd_fail "cannot load the keymap"
  echo "$names"
}

phrase='您好，欢迎光临小店'
# The display may be shared with the tests that follow: give the keys back.
xkbcomp -xkb "$DISPLAY" "$RD_TMP/original.xkb" 2>/dev/null || rd_fail "cannot read the keymap"
trap 'xkbcomp "$RD_TMP/original.xkb" "$DISPLAY" 2>/dev/null || true; rd_cleanup' EXIT
keys=$(bind_characters "$phrase")

rd_start_panel main
rd_open_editor
for _ in $(seq 40); do
  [ "$(rd_geometry "$EDITOR")" = "$((PX + 20)) $((PY + 31 + 16)) 186 140" ] && break
  sleep 0.05
done
rd_assert_eq "$((PX + 20)) $((PY + 31 + 16)) 186 140" "$(rd_geometry "$EDITOR")" "editor place and size"
# The keyboard is the editor's: typing lands in its text box without a click.
for _ in $(seq 40); do
  [ "$(xdotool getwindowfocus)" = "$((EDITOR))" ] && break
  sleep 0.05
done
rd_assert_eq "$((EDITOR))" "$(xdotool getwindowfocus)" "window with the keyboard focus"

xdotool key --clearmodifiers ctrl+a BackSpace
# Keys whose keysyms are the characters themselves: the X server delivers
# the committed characters the way Qt's X input path receives them.
# shellcheck disable=SC2086
xdotool key --delay 30 $keys
sleep 0.3

# Save: the picture at 53,121 inside the editor.
read -r ex ey _ _ < <(rd_geometry "$EDITOR")
rd_click $((ex + 93)) $((ey + 129))
for _ in $(seq 60); do rd_viewable "$EDITOR" || break; sleep 0.05; done
rd_viewable "$EDITOR" && rd_fail "the editor is still open after saving"

expected=$(printf '%s' "$phrase" | iconv -f UTF-8 -t GBK | od -An -tx1 -v | tr -d ' \n')
stored=$(slot_hex "$data/Data1.dat" 3)
rd_assert_eq "$expected" "${stored:0:${#expected}}" "GBK bytes of slot 3 in Data1.dat"
rest=${stored:${#expected}}
[[ "$rest" =~ ^(20)+$ ]] || rd_fail "slot 3 is not padded with blanks after the phrase: $rest"

# The row shows the stored phrase: pressing it puts exactly that on the clipboard.
xdotool mousemove --sync $((PX + 124)) $((PY + 39))
sleep 0.2
xdotool click 1
rd_expect_clipboard "$phrase" "text of row 3 after the save"

kill -0 "$RD_LAST_PID" || rd_fail "Replydeck ended"
echo "PASS"
