#!/usr/bin/env bash
# Cross-builds Replydeck for Windows x86_64 on this Debian machine and packs it:
#   build-win/replydeck.exe, build-win/replydeck.com (its console entry)
#   build-win/Replydeck-<version>-win64.zip     the portable folder (runs from anywhere)
#   build-win/Replydeck-<version>-setup.exe     the per-user installer (NSIS)
# Usage: scripts/build-windows.sh [build-dir] [extra cmake arguments...]
#
# Qt 6.4.2 for MinGW-w64 is unpacked once into $XDG_CACHE_HOME/replydeck/qt6-win64 from the
# archive in ../shared/toolchains/ beside this checkout (its sha256 is checked); without that
# archive it is built once from Debian's own qtbase source by scripts/build-qt-mingw.sh, which
# takes about 40 minutes. RD_QT_WIN names an unpacked Qt for MinGW to use instead.
# RD_WIN_TARGETS, when set, names the targets to build (default: all); RD_WIN_NO_PACKAGES=1
# builds without making the zip and the installer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-win}")
shift || true

packages=(cmake ninja-build ccache mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          binutils-mingw-w64-x86-64 qt6-base-dev qt6-base-dev-tools qt6-l10n-tools
          qt6-translations-l10n nsis zip xz-utils imagemagick wine wine64 python3 unicode-data)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- Qt for MinGW -------------------------------------------------------------------------
cache=${XDG_CACHE_HOME:-$HOME/.cache}/replydeck
archive=$(dirname "$here")/shared/toolchains/qt-6.4.2-win64-mingw.tar.xz
qt=${RD_QT_WIN:-$cache/qt6-win64}
if [ -z "${RD_QT_WIN:-}" ]; then
  mkdir -p "$cache"
  if [ -f "$archive" ]; then
    want=$(cut -d' ' -f1 "$archive.sha256")
    if [ "$(cat "$qt/.archive-sha256" 2>/dev/null)" != "$want" ]; then
      got=$(sha256sum "$archive" | cut -d' ' -f1)
      if [ "$got" != "$want" ]; then
        echo "build-windows: $archive does not match its sha256 ($got, expected $want)" >&2
        exit 1
      fi
      rm -rf "$qt" "$cache/unpack"
      mkdir "$cache/unpack"
      tar -C "$cache/unpack" -xf "$archive"
      mv "$cache/unpack/qt6-win64" "$qt"
      rmdir "$cache/unpack"
      echo "$want" >"$qt/.archive-sha256"
    fi
  elif [ ! -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    echo "build-windows: no Qt for MinGW in $qt and no $archive;" \
      "building it from Debian's qtbase source (about 40 minutes, once)"
    "$here/scripts/build-qt-mingw.sh" "$cache/qt-build"
    rm -rf "$qt"
    mv "$cache/qt-build/qt6-win64" "$qt"
  fi
fi
[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || {
  echo "build-windows: $qt is not a Qt for MinGW (no lib/cmake/Qt6/qt.toolchain.cmake)" >&2
  exit 1
}

# --- configure and build ------------------------------------------------------------------
# Host tools (the generators that run during the build, lrelease, rcc) come from the Linux
# Qt and the host compiler; see cmake/HostTools.cmake.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/cmake/mingw64-posix.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$(dirname "$here");CCACHE_NOHASHDIR=1;ccache" \
  "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" ${RD_WIN_TARGETS:+--target $RD_WIN_TARGETS}
[ "${RD_WIN_NO_PACKAGES:-0}" = 1 ] && exit 0

# --- the portable folder ------------------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=Replydeck-$version-win64
stage=$build/package/Replydeck
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$build/replydeck.exe" "$build/replydeck.com" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
# Qt's own texts (dialog buttons) in Chinese; the program's own are built in.
cp /usr/share/qt6/translations/qt_zh_CN.qm /usr/share/qt6/translations/qtbase_zh_CN.qm \
  "$stage/translations/"

# Every DLL the program and its plugins import, found in Qt and in the MinGW runtime;
# the ones not found there are Windows' own.
gcc_dll_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
dll_dirs=("$qt/bin" "$gcc_dll_dir" /usr/x86_64-w64-mingw32/lib)
copy_imports() {
  local dll dir
  for dll in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$stage/$dll" ] && continue
    for dir in "${dll_dirs[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$stage/"
        copy_imports "$stage/$dll"
        break
      fi
    done
  done
}
for f in "$stage"/replydeck.exe "$stage"/replydeck.com "$stage"/platforms/*.dll "$stage"/styles/*.dll; do
  copy_imports "$f"
done
x86_64-w64-mingw32-strip "$stage"/*.exe "$stage"/*.com "$stage"/*.dll "$stage"/*/*.dll
cp "$here/README.md" "$stage/README.md"
cp "$here/LICENSE" "$stage/LICENSE.txt" 2>/dev/null || true

rm -f "$build/$name.zip"
(cd "$build/package" && mv Replydeck "$name" && zip -qr -9 "$build/$name.zip" "$name" &&
  mv "$name" Replydeck)

# --- the installer ------------------------------------------------------------------------
files=$build/package/files.nsh
{
  echo '!macro RD_INSTALL_FILES'
  (cd "$stage" && find . -type d ! -name . | sort) | while read -r d; do
    d=${d#./}
    echo "  CreateDirectory \"\$INSTDIR\\${d//\//\\}\""
  done
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    f=${f#./}
    echo "  File \"/oname=${f//\//\\}\" \"$stage/$f\""
  done
  echo '!macroend'
  echo '!macro RD_UNINSTALL_FILES'
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    f=${f#./}
    echo "  Delete \"\$INSTDIR\\${f//\//\\}\""
  done
  echo '!macroend'
  echo '!macro RD_UNINSTALL_FOLDERS'
  (cd "$stage" && find . -type d ! -name . | sort -r) | while read -r d; do
    d=${d#./}
    echo "  RMDir \"\$INSTDIR\\${d//\//\\}\""
  done
  echo '!macroend'
} >"$files"
convert "$here/assets/icon16.png" "$here/assets/icon32.png" "$here/assets/icon48.png" \
  "$here/assets/icon256.png" "$build/package/replydeck.ico"
makensis -V2 -DVERSION="$version" -DICON="$build/package/replydeck.ico" -DFILES="$files" \
  -DOUTFILE="$build/$name-setup.exe" "$here/integration/windows/replydeck.nsi" >/dev/null
mv "$build/$name-setup.exe" "$build/Replydeck-$version-setup.exe"

mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f MB", b / 1048576 }'; }
echo "$build/$name.zip ($(mb "$build/$name.zip"))"
echo "$build/Replydeck-$version-setup.exe ($(mb "$build/Replydeck-$version-setup.exe"))"
