#!/usr/bin/env bash
# Installs whatever Debian packages are missing, then configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
# RD_BUILD_TARGETS, when set, names the targets to build (default: all).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
          libx11-dev libx11-xcb-dev libxext-dev libxtst-dev libxcb1-dev libxi-dev xvfb openbox xdotool xclip x11-utils
          x11-xserver-utils imagemagick fonts-arphic-uming fonts-wqy-zenhei clang-format ccache
          qt6-l10n-tools qt6-translations-l10n desktop-file-utils lintian appstream
          dpkg-dev file clang libclang-rt-14-dev
          python3 unicode-data fluxbox icewm syncthing)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# ccache shares compiled objects between build folders and work trees of one
# machine; paths below the parent folder are hashed relative to it.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$(dirname "$here");CCACHE_NOHASHDIR=1;ccache" \
  "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" ${RD_BUILD_TARGETS:+--target $RD_BUILD_TARGETS}
