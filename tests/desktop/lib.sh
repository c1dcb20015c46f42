# Sourced by the real-desktop tests (tests/desktop/tst_*.sh). Gives them an X
# display, the programs of the build, a stand-in chat program and assertions
# that say what went wrong. Everything started through here is stopped on exit.
#
#   rd_ensure_display                 use RD_TEST_DISPLAY, else start a private
#                                     Xvfb + openbox (never the user's DISPLAY)
#   rd_own_display WIDTHxHEIGHT [WM]  start a private Xvfb + openbox (or the window
#                                     manager WM) of this size, always (for tests
#                                     of other screen sizes or window managers)
#   rd_bin NAME                       path of a built program (tests/NAME or NAME)
#   rd_start OUTFILE PROGRAM ARGS...  run in the background, stdout to OUTFILE;
#                                     sets RD_LAST_PID; stopped at exit
#   rd_track PID                      stop PID at exit
#   rd_untrack PID                    forget PID (ended and waited for), so that
#                                     the exit never signals a number reused since
#   rd_start_chatpeer [X,Y [ARGS...]] start the chat stand-in and wait for READY;
#                                     sets CHATPEER_PID, CHATPEER_OUT, CHAT_INPUT_X,
#                                     CHAT_INPUT_Y, CHAT_SEND_X, CHAT_SEND_Y
#   rd_wait_window --role|--name PATTERN [TIMEOUT]
#                                     print the id of a window whose WM_WINDOW_ROLE
#                                     or name matches the regex
#   rd_geometry WINDOW                print "x y width height" in root coordinates
#   rd_viewable WINDOW / rd_wait_viewable WINDOW NAME
#                                     is the window mapped and viewable / wait for it
#   rd_write_mouse DIR X1 Y1 X2 Y2 MODE
#                                     write DIR/Mouse.dat with these points and mode
#   rd_wait_dialog PID [TIMEOUT]      print the id of a shown message box of PID (a
#                                     viewable window without a window role)
#   rd_answer_dialog WINDOW KEY       give the message box the keyboard, press KEY
#   rd_start_panel NAME / rd_stop_panel
#                                     start replydeck, wait for its panel; sets APP
#                                     and the panel's corner PX, PY / stop it
#   rd_press_row ROW                  unroll set 1 and press row ROW's text (a tap);
#                                     sets ROW_X, ROW_Y
#   rd_open_menu                      press the panel's settings button; sets MENU,
#                                     MX, MY
#   rd_open_editor                    unroll set 1 and press row 3's edit icon;
#                                     sets EDITOR
#   rd_carry_crosshair WINDOW X Y     carry a crosshair to X,Y and click there
#   rd_expect_exact LINE WHAT TIMEOUT AFTER [FILE]
#                                     wait for exactly LINE in FILE (the chat
#                                     stand-in's output) after line AFTER
#   rd_click X Y [BUTTON]             move the pointer to X,Y and click (1 = left)
#   rd_type TEXT                      type into the focused window
#   rd_clipboard                      print the CLIPBOARD text
#   rd_expect_clipboard TEXT WHAT [TIMEOUT]
#                                     wait until the CLIPBOARD holds TEXT (5 s)
#   rd_wait_clipboard WHAT            wait (1 s) until the CLIPBOARD holds any
#                                     text; sets CLIPBOARD
#   rd_expect_pointer X Y WHAT [TIMEOUT]
#                                     wait until the pointer is at X,Y (3 s)
#   rd_lines FILE                     number of lines in FILE so far
#   rd_wait_line FILE REGEX [TIMEOUT] [AFTER]
#                                     print the first line matching REGEX after
#                                     line AFTER, waiting up to TIMEOUT seconds (10)
#   rd_fail MESSAGE                   print FAIL: MESSAGE and exit 1
#   rd_assert_eq EXPECTED ACTUAL WHAT
#   rd_assert_match REGEX ACTUAL WHAT
#   rd_expect_line FILE REGEX WHAT [TIMEOUT] [AFTER]
#                                     rd_wait_line, failing with FILE's contents
#   rd_expect_no_line FILE REGEX WHAT SECONDS [AFTER]
#                                     watch FILE for SECONDS; fail if REGEX shows up
#
# RD_TMP is a scratch folder removed at exit; XDG_RUNTIME_DIR points into it so
# programs under test never meet the lock of a copy the user is running.

set -euo pipefail

RD_SOURCE_DIR=${RD_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
RD_TMP=$(mktemp -d "${TMPDIR:-/tmp}/rd-desktop.XXXXXX")
mkdir -m 700 "$RD_TMP/runtime"
export XDG_RUNTIME_DIR="$RD_TMP/runtime"
RD_PIDS=()
RD_OWN_DISPLAY=0

rd_cleanup() {
  local pid
  for pid in "${RD_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${RD_PIDS[@]}"; do
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$RD_OWN_DISPLAY" = 1 ]; then stop_private_display; fi
  rm -rf "$RD_TMP"
}
trap rd_cleanup EXIT

rd_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rd_assert_eq() {
  [ "$1" = "$2" ] || rd_fail "$3: expected '$1', got '$2'"
}

rd_assert_match() {
  [[ "$2" =~ $1 ]] || rd_fail "$3: '$2' does not match /$1/"
}

rd_ensure_display() {
  # Never the user's own display: these tests move the pointer and type.
  if [ -n "${RD_TEST_DISPLAY:-}" ]; then
    export DISPLAY=$RD_TEST_DISPLAY
  else
    . "$RD_SOURCE_DIR/scripts/xsession.sh"
    RD_OWN_DISPLAY=1
    start_private_display || rd_fail "cannot start a private X display"
  fi
  xdpyinfo >/dev/null 2>&1 || rd_fail "cannot reach X display '$DISPLAY'"
  echo "desktop test on display $DISPLAY" >&2
}

rd_own_display() {
  local wm=${2:-openbox}
  . "$RD_SOURCE_DIR/scripts/xsession.sh"
  RD_OWN_DISPLAY=1
  start_private_display "$1" "$wm" || rd_fail "cannot start a private $1 X display with $wm"
  xdpyinfo >/dev/null 2>&1 || rd_fail "cannot reach X display '$DISPLAY'"
  echo "desktop test on its own $1 display $DISPLAY with $wm" >&2
}

# The build given by RD_BUILD_DIR; standalone, the most recently built copy in
# any build folder of the source tree.
rd_bin() {
  local name=$1 dir candidate candidates=()
  if [ -n "${RD_BUILD_DIR:-}" ]; then
    for candidate in "$RD_BUILD_DIR/tests/$name" "$RD_BUILD_DIR/$name"; do
      [ -x "$candidate" ] && { echo "$candidate"; return 0; }
    done
    rd_fail "$name is not built in $RD_BUILD_DIR"
  fi
  for dir in "$RD_SOURCE_DIR"/build "$RD_SOURCE_DIR"/build-*; do
    for candidate in "$dir/tests/$name" "$dir/$name"; do
      [ -f "$candidate" ] && [ -x "$candidate" ] && candidates+=("$candidate")
    done
  done
  ((${#candidates[@]})) || rd_fail "$name is not built; build it or set RD_BUILD_DIR"
  ls -t "${candidates[@]}" | head -n1
}

rd_track() {
  RD_PIDS+=("$1")
}

rd_untrack() {
  local pid kept=()
  for pid in "${RD_PIDS[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  RD_PIDS=("${kept[@]}")
}

rd_start() {
  local out=$1
  shift
  "$@" >"$out" 2>"$out.err" &
  RD_LAST_PID=$!
  rd_track "$RD_LAST_PID"
}

rd_lines() {
  if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi
}

rd_wait_line() {
  local file=$1 regex=$2 timeout=${3:-10} after=${4:-0} line deadline
  deadline=$((SECONDS + timeout))
  while :; do
    if [ -f "$file" ]; then
      line=$(tail -n +"$((after + 1))" "$file" | grep -E -m1 -- "$regex" || true)
      [ -n "$line" ] && { echo "$line"; return 0; }
    fi
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

rd_expect_line() {
  local file=$1 regex=$2 what=$3 timeout=${4:-10} after=${5:-0}
  rd_wait_line "$file" "$regex" "$timeout" "$after" >/dev/null && return 0
  echo "--- $file (from line $((after + 1))):" >&2
  tail -n +"$((after + 1))" "$file" >&2 2>/dev/null || true
  [ -s "$file.err" ] && { echo "--- $file.err:" >&2; cat "$file.err" >&2; }
  rd_fail "$what: no line matching /$regex/ within ${timeout}s"
}

rd_expect_no_line() {
  local file=$1 regex=$2 what=$3 seconds=$4 after=${5:-0} line
  sleep "$seconds"
  line=$(tail -n +"$((after + 1))" "$file" | grep -E -m1 -- "$regex" || true)
  [ -z "$line" ] || rd_fail "$what: unexpected line '$line'"
}

rd_start_chatpeer() {
  local line bin
  bin=$(rd_bin chatpeer)
  CHATPEER_OUT="$RD_TMP/chatpeer.out"
  rd_start "$CHATPEER_OUT" "$bin" --geometry "${1:-100,100}" "${@:2}"
  CHATPEER_PID=$RD_LAST_PID
  rd_expect_line "$CHATPEER_OUT" '^READY ' "chatpeer start" 15
  line=$(rd_wait_line "$CHATPEER_OUT" '^READY ' 0)
  read -r _ CHAT_INPUT_X CHAT_INPUT_Y CHAT_SEND_X CHAT_SEND_Y <<<"$line"
}

rd_wait_window() {
  local kind=$1 pattern=$2 timeout=${3:-10} deadline id value w
  deadline=$((SECONDS + timeout))
  while :; do
    case $kind in
      --name)
        id=$(xdotool search --name -- "$pattern" 2>/dev/null | head -n1 || true)
        ;;
      --role)
        id=""
        # every window, so that it works with and without a window manager
        # client windows only (those with a WM_CLASS), so that one pass is quick
        for w in $(xwininfo -root -tree 2>/dev/null | grep -E '\("[^"]*" "[^"]*"\)' |
          grep -oE '^ +0x[0-9a-f]+' || true); do
          value=$(xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/^WM_WINDOW_ROLE(STRING) = "\(.*\)"$/\1/p')
          if [ -n "$value" ] && [[ "$value" =~ $pattern ]]; then id=$w; break; fi
        done
        ;;
      *) rd_fail "rd_wait_window: use --role or --name, not '$kind'" ;;
    esac
    [ -n "$id" ] && { echo "$id"; return 0; }
    ((SECONDS < deadline)) || rd_fail "no window with $kind matching /$pattern/ within ${timeout}s"
    sleep 0.1
  done
}

rd_wait_dialog() {
  local pid=$1 timeout=${2:-10} deadline w
  deadline=$((SECONDS + timeout))
  while :; do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      rd_viewable "$w" || continue
      xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | grep -q 'not found' && { echo "$w"; return 0; }
    done
    ((SECONDS < deadline)) || rd_fail "no message box of process $pid within ${timeout}s"
    sleep 0.1
  done
}

rd_answer_dialog() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  xdotool key --clearmodifiers "$2"
}

rd_click() {
  xdotool mousemove --sync "$1" "$2" click "${3:-1}"
}

rd_type() {
  xdotool type --delay 20 -- "$1"
}

rd_clipboard() {
  timeout 5 xclip -o -selection clipboard
}

rd_expect_clipboard() {
  local want=$1 what=$2 deadline=$((SECONDS + ${3:-5})) got
  while :; do
    got=$(rd_clipboard 2>/dev/null || true)
    [ "$got" = "$want" ] && return 0
    ((SECONDS < deadline)) || break
    sleep 0.05
  done
  rd_assert_eq "$want" "$got" "$what"
}

rd_wait_clipboard() {
  CLIPBOARD=""
  for _ in $(seq 20); do
    CLIPBOARD=$(rd_clipboard 2>/dev/null || true)
    [ -n "$CLIPBOARD" ] && return 0
    sleep 0.05
  done
  rd_fail "$1: nothing on the clipboard"
}

rd_expect_pointer() {
  local deadline=$((SECONDS + ${4:-3})) X Y
  while :; do
    eval "$(xdotool getmouselocation --shell)"
    [ "$X $Y" = "$1 $2" ] && return 0
    ((SECONDS < deadline)) || break
    sleep 0.05
  done
  rd_assert_eq "$1 $2" "$X $Y" "$3"
}

# Geometry of a window as "x y width height" in root coordinates.
rd_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}

rd_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Waits until window $1 (named $2 in the failure) is viewable.
rd_wait_viewable() {
  for _ in $(seq 100); do rd_viewable "$1" && return 0; sleep 0.05; done
  rd_fail "window $1 ($2) never became viewable"
}

# Four little-endian bytes of a signed 32-bit number, as printf escapes.
rd_le32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255))
}

# Writes DIR/Mouse.dat: point 1, point 2 and the send mode at byte positions
# 10, 15, 20, 25 and 30 (counted from 1) of 33 bytes.
rd_write_mouse() {
  local dir=$1 bytes
  shift
  bytes="\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00$(rd_le32 "$1")\\x00$(rd_le32 "$2")\\x00$(rd_le32 "$3")"
  bytes+="\\x00$(rd_le32 "$4")\\x00$(rd_le32 "$5")"
  mkdir -p "$dir"
  printf "$bytes" >"$dir/Mouse.dat"
  rd_assert_eq 33 "$(stat -c %s "$dir/Mouse.dat")" "size of the Mouse.dat written"
}

# Starts the program and waits for its panel; sets APP and PX, PY.
rd_start_panel() {
  rd_start "$RD_TMP/replydeck-$1.out" "$(rd_bin replydeck)"
  APP=$RD_LAST_PID
  local panel
  panel=$(rd_wait_window --role "^bl$" 10)
  rd_wait_viewable "$panel" panel
  read -r PX PY _ _ < <(rd_geometry "$panel")
  sleep 0.3
}

rd_stop_panel() {
  kill "$APP" 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
}

# Set button 1 unrolls the list; the pointer comes to row ROW's text and
# presses it. Sets ROW_X, ROW_Y.
rd_press_row() {
  rd_click $((PX + 32)) $((PY + 412))
  sleep 0.3
  ROW_X=$((PX + 116 + 6))
  ROW_Y=$((PY + 2 + 16 * ($1 - 1) + 6))
  xdotool mousemove --sync "$ROW_X" "$ROW_Y"
  sleep 0.1
  # Not rd_click: a --sync move to where the pointer already is waits for a
  # motion that never comes.
  xdotool click 1
}

# rd_expect_exact WANT WHAT TIMEOUT AFTER [FILE]: waits for the exact line
# WANT after line AFTER of FILE (the chat program's output by default).
rd_expect_exact() {
  local want=$1 what=$2 timeout=$3 after=$4 file=${5:-$CHATPEER_OUT} deadline=$((SECONDS + $3))
  while :; do
    tail -n +"$((after + 1))" "$file" | grep -Fxq -- "$want" && return 0
    ((SECONDS < deadline)) || break
    sleep 0.05
  done
  echo "--- $file:" >&2
  tail -n +"$((after + 1))" "$file" >&2
  echo "--- clipboard: $(rd_clipboard 2>/dev/null || true)" >&2
  rd_fail "$what: no line '$want' within ${timeout}s"
}

# Carries crosshair window $1 to X,Y: moves the pointer, waits until the
# cross's centre pixel is under it, clicks on the cross.
rd_carry_crosshair() {
  local win=$1 x=$2 y=$3 wx wy
  xdotool mousemove --sync "$x" "$y"
  for _ in $(seq 100); do
    read -r wx wy _ _ < <(rd_geometry "$win")
    [ "$wx $wy" = "$((x - 12)) $((y - 12))" ] && break
    sleep 0.02
  done
  [ "$wx $wy" = "$((x - 12)) $((y - 12))" ] ||
    rd_fail "the crosshair stays at $wx,$wy instead of following the pointer to $x,$y"
  xdotool click 1
}

# The panel's settings button (-1,426,18,18) opens the menu. Sets MENU and
# its corner MX, MY.
rd_open_menu() {
  rd_click $((PX + 7)) $((PY + 435))
  MENU=$(rd_wait_window --role "^zHlp$" 5)
  rd_wait_viewable "$MENU" menu
  read -r MX MY _ _ < <(rd_geometry "$MENU")
}

# Set button 1, then the pointer onto row 3's text: the edit icon comes
# beside the row (left 81, top 16*2-1 = 31 inside the panel); pressing it
# opens the editor. Sets EDITOR.
rd_open_editor() {
  rd_click $((PX + 32)) $((PY + 412))
  sleep 0.3
  xdotool mousemove --sync $((PX + 124)) $((PY + 39))
  sleep 0.3
  rd_click $((PX + 91)) $((PY + 38))
  EDITOR=$(rd_wait_window --role "^ED$" 5)
  rd_wait_viewable "$EDITOR" editor
}
