#!/usr/bin/env bash
# The headless unit tests of the Windows build under Wine: the tst_*.exe that
# the target unit_tests builds from tests/unit/ (the same sources and tables as
# on Linux; tests/CMakeLists.txt names the few that stay Linux-only), run by
# ctest, each through tests/windows/wine-test.sh, which shows a failing test's
# log. A fresh 64-bit Wine prefix of its own, with no display: Wine's null
# graphics driver and Qt's offscreen platform plugin from Qt for MinGW.
# Usage: tests/windows/unit.sh WIN_BUILD_DIR [ctest arguments...]
set -euo pipefail
build=$(cd "${1:?Windows build folder}" && pwd)
shift
qt_cmake=$(sed -n 's/^Qt6_DIR:PATH=//p' "$build/CMakeCache.txt")
qt=$(cd "$qt_cmake/../../.." && pwd)
[ -f "$qt/plugins/platforms/qoffscreen.dll" ] ||
  { echo "unit.sh: no offscreen platform plugin in $qt" >&2; exit 1; }
command -v wine >/dev/null || { echo "unit.sh: wine is missing" >&2; exit 1; }

tmp=$(mktemp -d)
export WINEPREFIX="$tmp/wine" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko download prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
# One server for the whole run: every test starts faster.
wineserver -p
wineboot -i >/dev/null 2>&1 || { echo "unit.sh: wineboot -i failed" >&2; exit 1; }
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The desktop process wineboot started still has no driver: a new one takes the
# null driver.
wineserver -k
wineserver -p
# Qt as the package lays it out: Qt finds its plugins and translations beside
# the folder of its DLLs, and Qt's own Chinese texts come with the program.
mkdir -p "$tmp/qt/translations"
ln -s "$qt/bin" "$tmp/qt/bin"
ln -s "$qt/plugins" "$tmp/qt/plugins"
cp /usr/share/qt6/translations/qt_zh_CN.qm /usr/share/qt6/translations/qtbase_zh_CN.qm \
  "$tmp/qt/translations/"
# Qt's offscreen platform takes its fonts from lib/fonts there: the faces the
# Linux tests draw with (the Song face, WenQuanYi, DejaVu).
mkdir -p "$tmp/qt/lib/fonts"
find /usr/share/fonts/truetype -type f \( -name '*.ttf' -o -name '*.ttc' \) \
  -exec ln -s {} "$tmp/qt/lib/fonts/" \;
# The Qt DLLs and the MinGW runtime where Wine looks for a program's DLLs.
gcc_dll_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
WINEPATH="$(winepath -w "$tmp/qt/bin");$(winepath -w "$gcc_dll_dir");$(winepath -w /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
# Wine hands no QT_* variable of the Unix side to a Windows program: the
# platform the tests ask for (QT_QPA_PLATFORM=offscreen, as on Linux) is set
# in the prefix's own environment, which every program in it starts with.
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1

started=$SECONDS
status=0
ctest --test-dir "$build" --no-tests=error --output-on-failure -L unit -j2 "$@" || status=$?
echo "Unit tests under Wine: $((SECONDS - started)) s."
exit "$status"
