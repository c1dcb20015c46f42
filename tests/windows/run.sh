#!/usr/bin/env bash
# The Windows build end to end under Wine, on a private Xvfb + openbox and in a
# fresh 64-bit Wine prefix of its own:
#   - the installer installs silently, with start at login, into the user's
#     own folders; the installed program, which carries its manifest, is what
#     the rest of the test runs;
#   - without a drive D the phrase files are seeded in %APPDATA%\Replydeck\,
#     byte for byte as the Linux build seeds them;
#   - d:\Replydeck\ holding phrase files is used, and an import there writes
#     the same bytes as the Linux build's import of the same file;
#   - an export replaces an existing file; an import killed at each of its
#     durable writes in turn leaves every phrase file old or new, and the next
#     command puts it back and says so;
#   - the panel is drawn with its see-through parts cut out and stays on top
#     of a chat window raised over it;
#   - a pressed phrase is on the clipboard (read on the X side);
#   - mode 1 pastes it once at the agent's next click into the stand-in chat
#     program (a Windows program too: under Wine, input and hooks reach only
#     Wine's own windows); mode 2 clicks its input box, pastes, clicks its
#     send button and returns the pointer;
#   - commands typed at cmd's prompt are waited for (replydeck.com): their
#     text comes before the next command's and %errorlevel% is their status;
#     in a console of code page 936 their Chinese text shows as such, and
#     in a Chinese locale the windows' titles are Chinese; paths in messages
#     are written with backslashes;
#   - a team folder the Linux build publishes into, on a second drive letter
#     and at a UNC path: `--team` takes its phrases at once, the running
#     copy follows a new publish and a change of folder, and ends through
#     `--quit` after its looks ran;
#   - an update over a running copy ends it through its own exit (the
#     panel's place and the counts stored), replaces the files and, being
#     silent, starts the program again; `replydeck.exe --quit` ends that one;
#   - an uninstall while another program holds one of the files keeps its
#     entry in Apps & features and says so with its status;
#   - the uninstaller, run with the panel up, ends it and removes the program,
#     its Start-menu entry, the Run value and then its entry, and keeps every
#     phrase file.
# What reached the chat program is read from its own report file.
#
# Usage: tests/windows/run.sh WIN_BUILD_DIR LINUX_BUILD_DIR
# Prints "start to first window" figures for both builds on the same display.
. "$(dirname "$0")/../desktop/lib.sh"

win_build=$(cd "${1:?Windows build folder}" && pwd)
linux_build=$(cd "${2:?Linux build folder}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
setup="$win_build/Replydeck-$version-setup.exe"
[ -f "$setup" ] || rd_fail "no installer $setup; run scripts/build-windows.sh"
[ -x "$linux_build/replydeck" ] || rd_fail "no Linux build in $linux_build"
for tool in wine wineserver wineboot xclip convert; do
  command -v "$tool" >/dev/null || rd_fail "$tool is missing"
done

rd_own_display 1280x960

export WINEPREFIX="$RD_TMP/wine"
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko download prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine_cleanup() {
  wineserver -k 2>/dev/null || true
  rd_cleanup
}
trap wine_cleanup EXIT

step_started=$SECONDS
step() { echo "--- $* ($((SECONDS - step_started)) s so far)" >&2; }

step "a fresh Wine prefix"
# One server for the whole test: every wine command after this starts faster.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1 || rd_fail "wineboot -i failed"
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
[ -n "$user" ] || user=$(id -un)
home="$WINEPREFIX/drive_c/users/$user"
rm -f "$WINEPREFIX/dosdevices/d:" "$WINEPREFIX/dosdevices/d::"
winpath() { winepath -w "$1" 2>/dev/null; }
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# ------------------------------------------------------------------ install
step "installer"
wine "$setup" /S /AUTOSTART >/dev/null 2>&1 || rd_fail "the installer failed"
inst="$home/AppData/Local/Programs/Replydeck"
for f in replydeck.exe uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
  libstdc++-6.dll translations/qtbase_zh_CN.qm; do
  [ -f "$inst/$f" ] || rd_fail "the installer left out $f (in $inst)"
done
link="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Replydeck.lnk"
[ -f "$link" ] || rd_fail "no Start-menu entry $link"
run_value=$(wine reg query "$run_key" /v Replydeck 2>/dev/null | tr -d '\r' | grep Replydeck || true)
rd_assert_match 'replydeck\.exe" --at-login$' "$run_value" "start-at-login value"
exe="$inst/replydeck.exe"
# Its manifest is in its resources (a manifest Windows cannot read stops the
# program from starting at all, which the rest of the test would show):
# Windows 10 and 11, per-monitor v2 DPI awareness, long paths, no elevation.
for want in '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '>PerMonitorV2, PerMonitor<' \
  '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<' \
  'level="asInvoker"'; do
  grep -qF -- "$want" "$exe" || rd_fail "replydeck.exe has no manifest with $want"
done

# ------------------------------------------- seeding without a drive D, %APPDATA%
step "seeding in %APPDATA% without a drive D"
appdata="$home/AppData/Roaming/Replydeck"
status=0
wine "$exe" --export "$(winpath "$RD_TMP/win-export.csv")" >/dev/null 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of --export without a drive D"
linux_data="$RD_TMP/linux-data"
linux() { env -u DISPLAY QT_QPA_PLATFORM= XDG_DATA_HOME="$linux_data" "$linux_build/replydeck" "$@"; }
linux --export "$RD_TMP/linux-export.csv" >/dev/null || rd_fail "the Linux build's --export failed"
for f in Data1.dat Data2.dat Data3.dat Data4.dat Data5.dat Data6.dat Mouse.dat; do
  [ -f "$appdata/$f" ] || rd_fail "$f was not seeded in $appdata"
  cmp -s "$appdata/$f" "$linux_data/Replydeck/$f" ||
    rd_fail "$f seeded on Windows differs from the Linux build's"
done
cmp -s "$RD_TMP/win-export.csv" "$RD_TMP/linux-export.csv" ||
  rd_fail "the export differs between the Windows and the Linux build"
# Paths in messages are written as Windows writes them, also a file named
# with forward slashes and a data file that cannot be read.
said=$(wine "$exe" --export "$(winpath "$RD_TMP/slashes.csv" | tr '\\' /)" 2>&1 | tr -d '\r')
rd_assert_match ' written to [A-Z]:\\[^/]*\\slashes\.csv$' "$said" "the file named by --export"
mv "$appdata/Data3.dat" "$RD_TMP/Data3.dat"
mkdir "$appdata/Data3.dat"
status=0
said=$(wine "$exe" --export "$(winpath "$RD_TMP/unread.csv")" 2>&1 | tr -d '\r') || status=$?
rmdir "$appdata/Data3.dat"
mv "$RD_TMP/Data3.dat" "$appdata/Data3.dat"
rd_assert_match '"C:\\users\\[^"/]*\\AppData\\Roaming\\Replydeck\\Data3\.dat"' "$said" \
  "the data file named in an error"

# ------------------------------------------------ d:\Replydeck\ with phrase files
step "d:\\Replydeck\\ holding phrase files"
# A Linux-made folder, edited once, becomes drive D's Replydeck folder.
printf 'set,slot,text\n1,1,第一行：欢迎光临本店\n1,2,亲，在的，请问有什么可以帮您？\n1,3,好的，马上为您发货\n' \
  >"$RD_TMP/first.csv"
linux --import "$RD_TMP/first.csv" >/dev/null || rd_fail "the Linux build's first import failed"
mkdir -p "$RD_TMP/drive-d"
cp -a "$linux_data/Replydeck" "$RD_TMP/drive-d/Replydeck"
rm -rf "$RD_TMP/drive-d/Replydeck/backups"
ln -s "$RD_TMP/drive-d" "$WINEPREFIX/dosdevices/d:"
ddata="$RD_TMP/drive-d/Replydeck"
# The same second edit on both: the files must come out byte for byte alike.
printf 'set,slot,text\n2,5,"已为您备注：周一发货, 谢谢"\n6,100,备用短语一百\n1,3,\n' >"$RD_TMP/second.csv"
status=0
wine "$exe" --import "$(winpath "$RD_TMP/second.csv")" >/dev/null 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of --import into d:\\Replydeck\\"
linux --import "$RD_TMP/second.csv" >/dev/null || rd_fail "the Linux build's second import failed"
for f in Data1.dat Data2.dat Data3.dat Data4.dat Data5.dat Data6.dat Mouse.dat; do
  cmp -s "$ddata/$f" "$linux_data/Replydeck/$f" ||
    rd_fail "$f after the same import differs between Windows (d:) and Linux"
done
ls "$ddata/backups" | grep -qE '^[0-9]{8}-[0-9]{6}$' || rd_fail "no backup in d:\\Replydeck\\backups"
[ -z "$(find "$ddata" -name '*.tmp')" ] || rd_fail "temporary files left in d:\\Replydeck\\"

# ------------------------------------------------ files that replace, all or nothing
step "exports over an existing file, imports killed part way"
# The second export replaces the first file (MoveFileEx without
# MOVEFILE_REPLACE_EXISTING once refused it, status 1).
printf 'old content\r\n' >"$RD_TMP/again.csv"
status=0
wine "$exe" --export "$(winpath "$RD_TMP/again.csv")" >/dev/null 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of --export over an existing file"
wine "$exe" --export "$(winpath "$RD_TMP/now.csv")" >/dev/null 2>&1 || rd_fail "a fresh export failed"
cmp -s "$RD_TMP/again.csv" "$RD_TMP/now.csv" || rd_fail "the export did not replace the file"
# An import killed at each durable write in turn (RD_KILL_AT_WRITE): every
# phrase file of d:\Replydeck\ stays wholly old or new, and the next command
# puts a cut-off import back and says so.
dsums() { (cd "$ddata" && md5sum Data?.dat); }
old=$(dsums)
printf 'set,slot,text\n1,4,被打断的导入\n3,9,第三组\n6,50,库\n' >"$RD_TMP/killed.csv"
undone=0
for n in $(seq 1 30); do
  status=0
  RD_KILL_AT_WRITE=$n wine "$exe" --import "$(winpath "$RD_TMP/killed.csv")" >/dev/null 2>&1 ||
    status=$?
  [ "$status" -eq 0 ] && break
  said=$(wine "$exe" --export "$(winpath "$RD_TMP/after-kill.csv")" 2>&1 | tr -d '\r')
  grep -q "were put back" <<<"$said" && undone=$((undone + 1))
  rd_assert_eq "$old" "$(dsums)" "d:\\Replydeck\\ after an import killed at write $n and a start"
  [ -e "$ddata/change.pending" ] && rd_fail "the marker outlived the next start (write $n)"
done
rd_assert_eq 0 "$status" "the import that got through"
((n > 4)) || rd_fail "the import was killed at only $((n - 1)) writes"
((undone > 0)) || rd_fail "no start undid a killed import"
[ "$old" != "$(dsums)" ] || rd_fail "the import that got through changed nothing"
[ -z "$(find "$ddata" -name '*.tmp')" ] || rd_fail "temporary files left in d:\\Replydeck\\"

# ------------------------------------------------------------ the panel
# Starts the installed program, waits for the panel (its title, its size);
# sets APP (the wine process), PANEL and its corner PX, PY.
win_start_panel() {
  rd_start "$RD_TMP/panel-$1.out" wine "$exe"
  APP=$RD_LAST_PID
  win_wait_panel "$(cat "$RD_TMP/panel-$1.out.err" 2>/dev/null)"
}
# Waits for a panel started some way (the error output of its start, if any,
# is $1); sets PANEL and its corner PX, PY.
win_wait_panel() {
  # The first program with windows in a fresh Wine prefix once took over
  # 30 s to show them, where 13 to 22 s is usual; the wait ends as soon as
  # the panel is there.
  local deadline=$((SECONDS + 90)) w
  PANEL=""
  while [ -z "$PANEL" ]; do
    for w in $(xdotool search --onlyvisible --name '^Replydeck$' 2>/dev/null || true); do
      read -r _ _ width height < <(rd_geometry "$w")
      [ "$width $height" = "349 484" ] && PANEL=$w
    done
    [ -n "$PANEL" ] && break
    ((SECONDS < deadline)) || rd_fail "no panel within 90 s ($1)"
    sleep 0.1
  done
  # Under Wine the panel may be mapped once more while the start-up ends:
  # it counts as shown once it has stayed viewable for a second.
  local steady=0
  while ((steady < 10)); do
    if rd_viewable "$PANEL"; then steady=$((steady + 1)); else steady=0; fi
    ((SECONDS < deadline)) || rd_fail "the panel does not stay shown"
    sleep 0.1
  done
  read -r PX PY _ _ < <(rd_geometry "$PANEL")
}
win_stop_panel() {
  wine taskkill /f /im replydeck.exe >/dev/null 2>&1 || true
  for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
}
# Screen pixels of a rectangle as one line of hex colours.
pixels() {
  import -window root -crop "$3x$4+$1+$2" rgb:- 2>/dev/null | od -An -tx1 -v | tr -d ' \n'
}
magenta_in() {
  import -window root -crop "$3x$4+$1+$2" txt:- 2>/dev/null | grep -ci '#FF00FF' || true
}

# The chat stand-in beside the installed program's Qt, which it shares.
mkdir "$RD_TMP/peer"
cp -r "$inst"/. "$RD_TMP/peer/"
cp "$win_build/tests/chatpeer.exe" "$RD_TMP/peer/"

step "panel drawn and on top"
rd_write_mouse "$ddata" 500 600 600 600 1
win_start_panel alone
[ "$(magenta_in "$PX" "$PY" 349 484)" = 0 ] || rd_fail "key colour shows on the panel"
figure=$(pixels $((PX + 35)) $((PY + 425)) 16 16)
beside=$(pixels $((PX + 200)) $((PY + 420)) 8 8)
win_stop_panel
# A chat window below the panel's lower part: the figure is drawn over it,
# and it shows through the see-through part beside the figure.
cover_out="$RD_TMP/cover.out"
rd_start "$RD_TMP/cover.log" wine "$RD_TMP/peer/chatpeer.exe" --geometry $((PX - 40)),$((PY + 380)) \
  --out "$(winpath "$cover_out")"
COVER=$RD_LAST_PID
rd_expect_line "$cover_out" '^READY ' "second chat stand-in start" 30
win_start_panel covered
[ "$(pixels $((PX + 35)) $((PY + 425)) 16 16)" = "$figure" ] ||
  rd_fail "the panel's figure is not drawn over the chat window below it"
[ "$(pixels $((PX + 200)) $((PY + 420)) 8 8)" != "$beside" ] ||
  rd_fail "the chat window below does not show through the panel's see-through part"
[ "$(magenta_in "$PX" "$PY" 349 484)" = 0 ] || rd_fail "key colour shows over the chat window"
# The agent clicks into the chat window (through the see-through part): it
# becomes the active window and the panel stays above it in Windows' z-order
# (Wine's X11 driver does not restack the X windows of windows it draws
# without the window manager, so the screen cannot show this part here).
xdotool mousemove --sync $((PX + 200)) $((PY + 420)) click 1
sleep 1
wine "$win_build/tests/zorder.exe" "$(winpath "$RD_TMP/zorder.txt")" >/dev/null 2>&1 ||
  rd_fail "zorder.exe failed"
order=$(grep -nE '^(Replydeck|chatpeer)'$'\t' "$RD_TMP/zorder.txt" | head -n2 | tr '\n' ' ')
rd_assert_match '^[0-9]+:Replydeck'$'\t''[0-9a-f]+ [0-9]+:chatpeer' "$order" "Windows z-order, topmost first"
exstyle=$(grep -m1 '^Replydeck'$'\t' "$RD_TMP/zorder.txt" | cut -f2)
# WS_EX_TOPMOST 0x8, WS_EX_TOOLWINDOW 0x80 (no task-bar button), WS_EX_NOACTIVATE 0x8000000
(((0x$exstyle & 0x08000088) == 0x08000088)) ||
  rd_fail "the panel's extended style $exstyle lacks topmost, tool window or no-activate"
(((0x$exstyle & 0x40000) == 0)) || rd_fail "the panel has WS_EX_APPWINDOW (a task-bar button)"
win_stop_panel
kill "$COVER" 2>/dev/null || true
wine taskkill /f /im chatpeer.exe >/dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$COVER" 2>/dev/null || break; sleep 0.05; done

step "chat stand-in"
peer_out="$RD_TMP/chatpeer.out"
: >"$peer_out"
rd_start "$RD_TMP/chatpeer.log" wine "$RD_TMP/peer/chatpeer.exe" --geometry 60,560 \
  --out "$(winpath "$peer_out")"
PEER=$RD_LAST_PID
rd_expect_line "$peer_out" '^READY ' "chat stand-in start" 30
read -r _ CHAT_INPUT_X CHAT_INPUT_Y CHAT_SEND_X CHAT_SEND_Y < <(grep -m1 '^READY ' "$peer_out")
CHATPEER_OUT=$peer_out

step "panel, mode 1"
win_start_panel manual
rd_press_row 1
rd_expect_clipboard "第一行：欢迎光临本店" "row 1 of d:\\Replydeck\\Data1.dat on the clipboard" 5
sleep 0.6
before=$(rd_lines "$peer_out")
xdotool mousemove --sync "$CHAT_INPUT_X" "$CHAT_INPUT_Y" mousedown 1
sleep 0.25
xdotool mouseup 1
rd_expect_exact "TEXT:第一行：欢迎光临本店" "mode 1: pasted at the agent's click" 10 "$before"
rd_expect_no_line "$peer_out" '^SENT:' "mode 1 presses no send button" 1 "$before"
before=$(rd_lines "$peer_out")
xdotool mousedown 1
sleep 0.25
xdotool mouseup 1
rd_expect_no_line "$peer_out" '^TEXT:' "mode 1 pastes once" 1.5 "$before"
# The find hotkey reaches the program while the chat window has the keyboard
# (Wine reports each WM_HOTKEY twice: one window, not two toggles).
xdotool key --clearmodifiers ctrl+alt+space
find_window=""
for _ in $(seq 100); do
  find_window=$(xdotool search --onlyvisible --name '^Replydeck: find a phrase$' 2>/dev/null | head -n1 || true)
  [ -n "$find_window" ] && break
  sleep 0.1
done
[ -n "$find_window" ] || rd_fail "Ctrl+Alt+Space does not open the find window"
sleep 1
rd_viewable "$find_window" || rd_fail "the find window closed again by itself"
win_stop_panel
before=$(rd_lines "$peer_out")
xdotool click 1 key --clearmodifiers ctrl+a BackSpace
rd_expect_exact "TEXT:" "chat field cleared" 5 "$before"

step "panel, mode 2"
rd_write_mouse "$ddata" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
win_start_panel auto
before=$(rd_lines "$peer_out")
rd_press_row 2
rd_expect_exact "SENT:亲，在的，请问有什么可以帮您？" "mode 2: pasted and sent" 10 "$before"
rd_expect_exact "TEXT:亲，在的，请问有什么可以帮您？" "mode 2: pasted into the input" 1 "$before"
rd_expect_pointer "$ROW_X" "$ROW_Y" "pointer back after the automatic send" 5
sent=$(tail -n +"$((before + 1))" "$peer_out" | grep -c '^SENT:' || true)
rd_assert_eq 1 "$sent" "send button presses"
win_stop_panel

# ------------------------------------------------ start to first window
step "start to first window"
first_window_ms() {
  local started now
  started=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  local pid=$!
  rd_track "$pid"
  while ! xdotool search --onlyvisible --classname '^replydeck' >/dev/null 2>&1; do
    (( $(date +%s%N) - started < 30000000000 )) || { echo timeout; return; }
    sleep 0.01
  done
  now=$(date +%s%N)
  echo $(((now - started) / 1000000))
  kill "$pid" 2>/dev/null || true
  wine taskkill /f /im replydeck.exe >/dev/null 2>&1 || true
  sleep 1
}
median() { tr ' ' '\n' | sort -n | sed -n 2p; }
wine_ms=() linux_ms=()
for _ in 1 2 3; do
  wine_ms+=("$(first_window_ms wine "$exe")")
  linux_ms+=("$(first_window_ms env XDG_DATA_HOME="$linux_data" "$linux_build/replydeck")")
done
echo "start to first window: Windows build under Wine ${wine_ms[*]} ms (median $(echo "${wine_ms[*]}" | median))," \
  "Linux build ${linux_ms[*]} ms (median $(echo "${linux_ms[*]}" | median))"

# ------------------------------------------------------ the console entry
step "commands typed at cmd's prompt"
# Typed at the prompt (cmd reads them from its input, as from the keyboard;
# Wine's cmd reads a file there, not a pipe), a window program is not waited
# for: replydeck.com is, so its text comes before the next prompt and
# %errorlevel% is its status.
typed_csv=$(winpath "$RD_TMP/typed.csv")
printf '%s\r\n' "cd /d $(winpath "$inst")" 'replydeck --bogus' 'echo status %errorlevel%' \
  "replydeck --export $typed_csv" 'echo status %errorlevel%' 'exit' >"$RD_TMP/typed.txt"
wine cmd <"$RD_TMP/typed.txt" >"$RD_TMP/typed.out" 2>&1 || true
typed=$(tr -d '\r' <"$RD_TMP/typed.out" | grep -oE 'Unknown option|status [0-9]+|phrase slots' |
  tr '\n' '|' || true)
rd_assert_eq "Unknown option|status 2|phrase slots|status 0|" "$typed" \
  "a wrong option and an export typed at the prompt: the text, then the status, in order ($(cat "$RD_TMP/typed.out"))"
[ "$(head -c 16 "$RD_TMP/typed.csv")" = $'\xef\xbb\xbfset,slot,text' ] ||
  rd_fail "the export typed at the prompt wrote no CSV"

# A plain start goes on to the panel: the prompt comes back once it starts.
printf '%s\r\n' "cd /d $(winpath "$inst")" 'replydeck' 'echo started %errorlevel%' 'exit' \
  >"$RD_TMP/started.txt"
timeout 120 wine cmd <"$RD_TMP/started.txt" >"$RD_TMP/started.out" 2>&1 ||
  rd_fail "cmd still waited for replydeck after its panel started"
grep -q 'started 0' "$RD_TMP/started.out" || rd_fail "no status 0 after a plain start"
win_wait_panel "a plain start at cmd's prompt"
status=0
wine "$exe" --quit >"$RD_TMP/quit.out" 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of replydeck --quit ($(cat "$RD_TMP/quit.out"))"

step "Chinese text in a console of code page 936"
# A console on a terminal (script gives it one) in a Chinese locale: its
# code page is 936, and Wine shows on the terminal, in UTF-8, the characters
# the program gave the console.
mkdir -p "$RD_TMP/locale"
localedef -i zh_CN -f UTF-8 "$RD_TMP/locale/zh_CN.UTF-8" 2>/dev/null ||
  [ -d "$RD_TMP/locale/zh_CN.UTF-8" ] || rd_fail "cannot make the zh_CN.UTF-8 locale"
printf '%s\r\n' '@echo off' 'chcp' "\"$(winpath "$inst")\\replydeck\" --help" 'echo status %errorlevel%' \
  "\"$(winpath "$inst")\\replydeck\" --bogus" 'echo status %errorlevel%' >"$RD_TMP/zh.bat"
LOCPATH="$RD_TMP/locale" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 \
  script -qec "wine cmd /c $(winpath "$RD_TMP/zh.bat" | sed 's/\\/\\\\/g')" /dev/null \
  </dev/null >"$RD_TMP/zh.out" 2>&1 || true
# Without the terminal's cursor controls.
zh=$(tr -d '\r' <"$RD_TMP/zh.out" | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g')
rd_assert_match '936' "$(echo "$zh" | head -n3)" "the console's code page"
rd_assert_match '网店客服的悬浮快捷回复面板' "$zh" "the help's first line in Chinese in the console"
rd_assert_match '未知选项' "$zh" "the wrong option named in Chinese"
rd_assert_eq "status 0|status 2|" "$(echo "$zh" | grep -oE '^status [0-9]+' | tr '\n' '|')" \
  "exit statuses of --help and of a wrong option"
# The windows follow the user's interface language too: the find window's title.
rd_start "$RD_TMP/zh-find.out" env LOCPATH="$RD_TMP/locale" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 \
  wine "$exe" --find
zh_find=""
for _ in $(seq 600); do
  zh_find=$(xdotool search --onlyvisible --name '^Replydeck：查找短语$' 2>/dev/null | head -n1 || true)
  [ -n "$zh_find" ] && break
  sleep 0.1
done
[ -n "$zh_find" ] || rd_fail "no find window titled in Chinese ($(xdotool search --onlyvisible \
  --name Replydeck getwindowname %@ 2>/dev/null | tr '\n' '|'))"
status=0
wine "$exe" --quit >"$RD_TMP/quit.out" 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of replydeck --quit ($(cat "$RD_TMP/quit.out"))"

# ------------------------------------------- a team folder the Linux build fills
step "a team folder on drive T: and at \\\\nas\\team, published by the Linux build"
mkdir -p "$RD_TMP/drive-t/shop team"
ln -s "$RD_TMP/drive-t" "$WINEPREFIX/dosdevices/t:"
# Wine reaches \\server\share\ through dosdevices/unc/server/share.
mkdir -p "$WINEPREFIX/dosdevices/unc/nas"
ln -s "$RD_TMP/drive-t/shop team" "$WINEPREFIX/dosdevices/unc/nas/team"
lead() {
  env -u DISPLAY QT_QPA_PLATFORM= XDG_DATA_HOME="$RD_TMP/lead-data" \
    XDG_CONFIG_HOME="$RD_TMP/lead-config" "$linux_build/replydeck" "$@"
}
publish() { # TEXT: the lead publishes set 1 with slot 1 holding it
  printf 'set,slot,text\n1,1,%s\n1,2,团队的第二句\n' "$1" >"$RD_TMP/team.csv"
  lead --publish --sets 1 --from "$RD_TMP/team.csv" >"$RD_TMP/publish.out" 2>&1 ||
    rd_fail "the Linux lead's publish failed ($(cat "$RD_TMP/publish.out"))"
}
slot_1_1() { # what set 1 slot 1 holds in d:\Replydeck\, read by the Windows build
  wine "$exe" --export "$(winpath "$RD_TMP/team-export.csv")" >/dev/null 2>&1 ||
    rd_fail "--export failed in the team step"
  tr -d '\r' <"$RD_TMP/team-export.csv" | sed -n 's/^1,1,//p'
}
wait_taken() { # TEXT WHAT: the running copy took it within 30 s (the look is every 5 s)
  local deadline=$((SECONDS + 30))
  local named
  named=$(grep '^snapshot=' "$RD_TMP/drive-t/shop team/current.txt")
  until grep -qxF -- "$named" "$ddata/Team.txt" 2>/dev/null && [ ! -e "$ddata/change.pending" ]; do
    ((SECONDS < deadline)) || rd_fail "$2: the running copy did not take the snapshot in 30 s" \
      "(pointer: $named; record: $(tr '\n' ' ' <"$ddata/Team.txt" 2>/dev/null);" \
      "settings: $(cat "$home/AppData/Roaming/Replydeck/"*.conf 2>/dev/null | tr '\n' ' ');" \
      "its output: $(tr '\n' ' ' <"$RD_TMP/panel-team.out.err" 2>/dev/null | tail -c 2000))"
    sleep 0.2
  done
}
# The steps after this one send set 1's own phrases again.
cp "$ddata/Data1.dat" "$RD_TMP/Data1-before-team.dat"
lead --team "$RD_TMP/drive-t/shop team" >/dev/null 2>&1 || rd_fail "the lead could not join"
publish "团队第一版：您好"
status=0
said=$(wine "$exe" --team 'T:\shop team' 2>&1 | tr -d '\r') || status=$?
rd_assert_eq 0 "$status" "exit status of --team T:\\shop team ($said)"
rd_assert_eq "团队第一版：您好" "$(slot_1_1)" "set 1 slot 1 after --team took the team's phrases"
win_start_panel team
publish "团队第二版：今天发货"
wait_taken "团队第二版" "a publish into drive T:"
status=0
said=$(wine "$exe" --team '\\nas\team' 2>&1 | tr -d '\r') || status=$?
rd_assert_eq 0 "$status" "exit status of --team \\\\nas\\team ($said)"
publish "团队第三版：节日通知"
wait_taken "团队第三版" "a publish seen at \\\\nas\\team"
# Its looks ran on threads of their own: the copy still ends when asked.
status=0
timeout 60 wine "$exe" --quit >"$RD_TMP/quit.out" 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of replydeck --quit after following a team ($(cat "$RD_TMP/quit.out"))"
for _ in $(seq 200); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
! kill -0 "$APP" 2>/dev/null || rd_fail "the copy that followed a team did not end"
rd_assert_eq "团队第三版：节日通知" "$(slot_1_1)" "set 1 slot 1 after the publish at the UNC path"
wine "$exe" --team off >/dev/null 2>&1 || rd_fail "--team off failed"
cp "$RD_TMP/Data1-before-team.dat" "$ddata/Data1.dat"

# ------------------------------------------------ update over a running copy
step "update over a running copy"
le32() { printf '%08x' "$1" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/'; }
rm -f "$ddata/Counts.txt"
win_start_panel update
# What the copy stores as it ends: its place (another one is written under
# it here) and the count of a phrase just sent.
printf '\0\0\0\0\0\0\0\0' | dd of="$ddata/Top.dat" conv=notrunc status=none
before=$(rd_lines "$peer_out")
rd_press_row 1
rd_expect_exact "SENT:第一行：欢迎光临本店" "a send before the update" 10 "$before"
echo "changed since installed" >>"$inst/README.md"
touch "$RD_TMP/update-started"
status=0
wine "$setup" /S >/dev/null 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of a silent update over a running copy"
kill -0 "$APP" 2>/dev/null && rd_fail "the copy that ran still runs after the update"
rd_assert_eq "$(le32 "$PX")$(le32 "$PY")" "$(od -An -tx1 -N8 "$ddata/Top.dat" | tr -d ' \n')" \
  "Top.dat after the update ended the copy: the panel's place $PX, $PY"
grep -q $'^1\t第一行：欢迎光临本店$' "$ddata/Counts.txt" 2>/dev/null ||
  rd_fail "the count of the phrase sent was not stored ($(cat "$ddata/Counts.txt" 2>&1))"
cmp -s "$inst/README.md" "$win_build/package/Replydeck/README.md" ||
  rd_fail "the update did not replace README.md"
for f in replydeck.exe Qt6Core.dll platforms/qwindows.dll; do
  [ "$(stat -c %Z "$inst/$f")" -ge "$(stat -c %Z "$RD_TMP/update-started")" ] ||
    rd_fail "the update did not write $f"
done
# Silent: the program it ended is started again.
win_wait_panel "after the update"
status=0
wine "$exe" --quit >"$RD_TMP/quit.out" 2>&1 || status=$?
rd_assert_eq 0 "$status" "exit status of replydeck --quit ($(cat "$RD_TMP/quit.out"))"
! rd_viewable "$PANEL" || rd_fail "the panel is still shown after --quit returned"

# ------------------------------------------------------------ uninstall
kill "$PEER" 2>/dev/null || true
wine taskkill /f /im chatpeer.exe >/dev/null 2>&1 || true
uninst_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Replydeck'
has_entry() { wine reg query "$uninst_key" /v DisplayName >/dev/null 2>&1; }
has_entry || rd_fail "no entry in Apps & features after the install"

step "uninstaller, a file held by another program"
# A program that is not Replydeck holds Qt6Core.dll: --quit cannot end it.
cp "$win_build/tests/chatpeer.exe" "$inst/"
held_out="$RD_TMP/held.out"
rd_start "$RD_TMP/held.log" wine "$inst/chatpeer.exe" --geometry 900,40 --out "$(winpath "$held_out")"
HELD=$RD_LAST_PID
rd_expect_line "$held_out" '^READY ' "chat stand-in from the installed folder" 30
# _?= runs the uninstaller in place and waits for it.
status=0
wine "$inst/uninstall.exe" /S "_?=$(winpath "$inst")" >/dev/null 2>&1 || status=$?
[ "$status" != 0 ] || rd_fail "the uninstaller reported success with Qt6Core.dll held"
[ -f "$inst/Qt6Core.dll" ] || rd_fail "Qt6Core.dll went although it was held"
has_entry || rd_fail "the entry in Apps & features went although files stayed"
[ -f "$inst/uninstall.exe" ] || rd_fail "the uninstaller went although files stayed"
kill "$HELD" 2>/dev/null || true
wine taskkill /f /im chatpeer.exe >/dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$HELD" 2>/dev/null || break; sleep 0.05; done
rm -f "$inst/chatpeer.exe"

step "uninstaller with the panel up"
# What the first attempt removed is installed again.
wine "$setup" /S >/dev/null 2>&1 || rd_fail "the installer failed before the uninstall"
win_start_panel uninstall
# The uninstaller runs from a copy of itself in %TEMP% and returns at once.
wine "$inst/uninstall.exe" /S >/dev/null 2>&1 || rd_fail "the uninstaller failed"
for _ in $(seq 600); do [ -e "$inst" ] || break; sleep 0.1; done
[ ! -e "$inst" ] || rd_fail "the uninstaller left $(find "$inst" | head -5)"
kill -0 "$APP" 2>/dev/null && rd_fail "the panel still runs after the uninstall"
for _ in $(seq 100); do has_entry || break; sleep 0.1; done
has_entry && rd_fail "the uninstaller left its entry in Apps & features"
[ ! -e "$link" ] || rd_fail "the uninstaller left the Start-menu entry"
run_value=$(wine reg query "$run_key" /v Replydeck 2>/dev/null | tr -d '\r' | grep Replydeck || true)
[ -z "$run_value" ] || rd_fail "the uninstaller left the start-at-login value: $run_value"
for f in Data1.dat Data2.dat Data3.dat Data4.dat Data5.dat Data6.dat Mouse.dat; do
  [ -f "$appdata/$f" ] || rd_fail "the uninstaller deleted $appdata/$f"
  [ -f "$ddata/$f" ] || rd_fail "the uninstaller deleted d:\\Replydeck\\$f"
done
step "done"
echo PASS
