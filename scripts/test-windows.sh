#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds the program, its zip and
# its installer (scripts/build-windows.sh), runs the headless unit tests built
# for Windows under Wine (tests/windows/unit.sh) and the program itself on a
# private X display (tests/windows/run.sh), beside the Linux build in build/.
# Usage: scripts/test-windows.sh [linux-build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
linux_build=${1:-$here/build}
started=$SECONDS

# Building Qt for MinGW from source takes about 40 minutes: the test command
# only uses a ready one.
archive=$(dirname "$here")/shared/toolchains/qt-6.4.2-win64-mingw.tar.xz
cached=${RD_QT_WIN:-${XDG_CACHE_HOME:-$HOME/.cache}/replydeck/qt6-win64}
if [ ! -f "$archive" ] && [ ! -f "$cached/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  echo "Windows stage skipped: no Qt for MinGW ($archive is missing;" \
    "scripts/build-windows.sh builds one from source in about 40 minutes)."
  exit 0
fi

werror=OFF
[ -n "${CI:-}" ] && werror=ON
"$here/scripts/build-windows.sh" "$here/build-win" -DRD_WERROR=$werror
# The headless unit tests built for Windows, under Wine with no display.
cmake --build "$here/build-win" -j"$(nproc)" --target unit_tests
bash "$here/tests/windows/unit.sh" "$here/build-win"
bash "$here/tests/windows/run.sh" "$here/build-win" "$linux_build"
echo "Windows stage passed in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s."
