#!/usr/bin/env bash
# What a start says on stderr when the desktop lacks something. Without an X
# display Qt used to abort (status 134); now one line names the variable and
# the exit status is 1. Without any font with Chinese characters the rows
# showed boxes with no word; now one line names the font packages.
. "$(dirname "$0")/lib.sh"

export XDG_DATA_HOME="$RD_TMP/data"
replydeck=$(rd_bin replydeck)

# Runs the program with the given environment changes; sets STATUS and ERR.
run() {
  env "$@" "$replydeck" >"$RD_TMP/run.out" 2>"$RD_TMP/run.err" && STATUS=0 || STATUS=$?
  ERR=$(cat "$RD_TMP/run.err")
}

run -u DISPLAY -u QT_QPA_PLATFORM
rd_assert_eq 1 "$STATUS" "exit status without DISPLAY"
rd_assert_eq 1 "$(wc -l <"$RD_TMP/run.err")" "lines on stderr without DISPLAY"
rd_assert_match "X11 display.*DISPLAY variable is not set" "$ERR" "message without DISPLAY"

run -u QT_QPA_PLATFORM DISPLAY=:93.0
rd_assert_eq 1 "$STATUS" "exit status with an unreachable display"
rd_assert_eq 1 "$(wc -l <"$RD_TMP/run.err")" "lines on stderr with an unreachable display"
rd_assert_match '":93\.0" named by the DISPLAY variable' "$ERR" "message for an unreachable display"
[ -d "$XDG_DATA_HOME" ] && rd_fail "the data folder was made although the program could not run"

# No fonts at all (a fontconfig setup with no font folder), headless.
cat >"$RD_TMP/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>FONTCACHE</cachedir></fontconfig>
CONF
sed -i "s|FONTCACHE|$RD_TMP/fontcache|" "$RD_TMP/fonts.conf"
rd_start "$RD_TMP/nofont.out" env QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE="$RD_TMP/fonts.conf" \
  "$replydeck"
rd_expect_line "$RD_TMP/nofont.out.err" "no font with Chinese characters.*fonts-arphic-uming.*fonts-wqy-zenhei" \
  "font hint" 10
sleep 1
rd_assert_eq 1 "$(grep -c "no font with Chinese" "$RD_TMP/nofont.out.err")" "font hints given"
echo "PASS"
