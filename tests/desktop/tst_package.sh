#!/usr/bin/env bash
# The Debian package: made by CPack from the build, unpacked into a scratch
# root; its files, desktop entry, AppStream file and lintian's verdict are
# checked, and the unpacked program starts on the private display.
. "$(dirname "$0")/lib.sh"
build=${RD_BUILD_DIR:-$(dirname "$(rd_bin replydeck)")}
[ -f "$build/CPackConfig.cmake" ] || rd_fail "no CPack configuration in $build"
id=$(sed -n 's/^set(RD_APP_ID "\(.*\)")$/\1/p' "$RD_SOURCE_DIR/CMakeLists.txt")
[ -n "$id" ] || rd_fail "application id not found in CMakeLists.txt"

(cd "$build" && cpack -G DEB -B "$RD_TMP/pkg" >"$RD_TMP/cpack.log" 2>&1) ||
  { cat "$RD_TMP/cpack.log" >&2; rd_fail "cpack failed"; }
deb=$(find "$RD_TMP/pkg" -maxdepth 1 -name 'replydeck_*.deb' | head -n1)
[ -n "$deb" ] || rd_fail "cpack made no package"
arch=$(dpkg --print-architecture)
rd_assert_match "^replydeck_[0-9][^_]*_${arch}\\.deb$" "$(basename "$deb")" "package file name"

# Control data: dependencies from the binary, and the fonts.
depends=$(dpkg-deb -f "$deb" Depends)
for want in libqt6widgets6 libqt6gui6 libqt6core6 libx11-6 libxtst6 libc6 fonts-arphic-uming; do
  [[ "$depends" == *"$want"* ]] || rd_fail "Depends lacks $want: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || rd_fail "no Maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || rd_fail "no Description"

root="$RD_TMP/root"
dpkg-deb -x "$deb" "$root"
want=(
  usr/bin/replydeck
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  usr/share/man/man1/replydeck.1.gz
  usr/share/doc/replydeck/copyright
  usr/share/doc/replydeck/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  want+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${want[@]}"; do
  [ -f "$root/$f" ] || rd_fail "missing from the package: /$f"
done
for size in 16 24 48 256; do
  got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
  rd_assert_eq "${size}x${size}" "$got" "size of the ${size} px icon"
done
# Nothing else: every file of the package is one of those.
extra=$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${want[@]}" | sort))
[ -z "$extra" ] || rd_fail "unexpected files in the package: $extra"
[ -x "$root/usr/bin/replydeck" ] || rd_fail "the program is not executable"

desktop-file-validate "$root/usr/share/applications/$id.desktop" ||
  rd_fail "desktop-file-validate"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || rd_fail "desktop entry's Icon"
grep -qx "Exec=replydeck" "$root/usr/share/applications/$id.desktop" || rd_fail "desktop entry's Exec"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$RD_TMP/as.log" 2>&1 ||
  { cat "$RD_TMP/as.log" >&2; rd_fail "appstreamcli validate"; }

# lintian: no error. Its warnings are listed in the README.
lintian --tag-display-limit 0 "$deb" >"$RD_TMP/lintian.log" 2>&1 || true
if grep -E '^E: ' "$RD_TMP/lintian.log" >&2; then rd_fail "lintian reports errors"; fi
grep -E '^[EW]: ' "$RD_TMP/lintian.log" >&2 || true

# The unpacked program runs and shows its panel.
rd_ensure_display
export XDG_DATA_HOME="$RD_TMP/data" XDG_CONFIG_HOME="$RD_TMP/config"
rd_start "$RD_TMP/run.out" "$root/usr/bin/replydeck"
panel=$(rd_wait_window --role "^bl$" 15)
rd_wait_viewable "$panel" "panel of the unpacked program"
[ -f "$XDG_DATA_HOME/Replydeck/Data1.dat" ] || rd_fail "the unpacked program made no data"
echo "package: $(basename "$deb"), $(grep -c '^W: ' "$RD_TMP/lintian.log" || true) lintian warnings"
