#!/usr/bin/env bash
# Builds the Debian package build/replydeck_<version>_<arch>.deb from the
# install rules (CPack's DEB generator; dependencies worked out from the
# binary by dpkg-shlibdeps). Install it with
#   sudo apt-get install ./build/replydeck_*.deb
# Usage: scripts/package.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
RD_BUILD_TARGETS="replydeck rd_docs" "$here/scripts/setup.sh" "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(find "$work" -maxdepth 1 -name 'replydeck_*.deb' | head -n1)
[ -n "$deb" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
rm -f "$build"/replydeck_*.deb
mv "$deb" "$build/"
echo "$build/$(basename "$deb")"
