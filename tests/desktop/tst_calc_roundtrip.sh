#!/usr/bin/env bash
# An export that a real spreadsheet cannot misread. Phrases that Calc would
# take for numbers, dates, times, percentages, truth values or formulas, and
# texts with a semicolon and a tab, go through LibreOffice Calc (headless,
# reading the CSV as a Chinese desk does: comma, semicolon and tab separate,
# special numbers detected) to .xlsx and back to CSV in UTF-8 and in GBK;
# both import with no slot changed.
#
# Calc is installed here when missing (libreoffice-calc-nogui, about 250 MB
# with what it needs): only this test uses it, so the program's own set-up
# (scripts/start.sh) stays without it. Where it cannot be installed the test
# is skipped with one line.
. "$(dirname "$0")/lib.sh"

if ! command -v soffice >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  { $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      libreoffice-calc-nogui; } >"$RD_TMP/apt.log" 2>&1 || true
  if ! command -v soffice >/dev/null 2>&1; then
    echo "SKIP: LibreOffice Calc (libreoffice-calc-nogui) is not installed and cannot be installed here"
    exit 77
  fi
fi

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$replydeck" "$@"; }

texts=("00123456" "13800138000123456789" "=1+1" "=_=" "1/2" "+86 138" "-5元" "12:30" "TRUE"
  "50%" $'好的;收到\t谢谢' "1月2日" "￥5" "2024.1.2" "(123)" "１２３" "@SUM(1)" "说\"好\",12:30")
{
  printf 'set,slot,text\r\n'
  for i in "${!texts[@]}"; do
    t=${texts[$i]//\"/\"\"}
    printf '2,%d,"%s"\r\n' $((i + 1)) "$t"
  done
} >"$RD_TMP/texts.csv"
run --import "$RD_TMP/texts.csv" >"$RD_TMP/out" 2>&1 || rd_fail "setting the texts: $(cat "$RD_TMP/out")"
run --export "$RD_TMP/phrases.csv" >"$RD_TMP/out" 2>&1 || rd_fail "export: $(cat "$RD_TMP/out")"
grep -qx $'2,1,"=""00123456"""\r' "$RD_TMP/phrases.csv" || rd_fail "00123456 is not a text constant"
grep -qx $'2,11,"好的;收到\t谢谢"\r' "$RD_TMP/phrases.csv" || rd_fail "the ; and tab text is not quoted"
before=$(md5sum "$data"/*.dat)

# Three starts of Calc, each on every file it is given.
calc() {
  timeout 300 soffice "-env:UserInstallation=file://$RD_TMP/calc-profile" --headless "$@" \
    >>"$RD_TMP/calc.log" 2>&1 || rd_fail "soffice $*: $(cat "$RD_TMP/calc.log")"
}
mkdir "$RD_TMP/xlsx" "$RD_TMP/utf8" "$RD_TMP/gbk"
calc --infilter="CSV:44/59/9,34,76,1,,2052,false,true" --convert-to xlsx \
  --outdir "$RD_TMP/xlsx" "$RD_TMP/phrases.csv"
calc --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true" \
  --outdir "$RD_TMP/utf8" "$RD_TMP/xlsx/phrases.xlsx"
calc --convert-to "csv:Text - txt - csv (StarCalc):44,34,67,1,,0,false,true,true" \
  --outdir "$RD_TMP/gbk" "$RD_TMP/xlsx/phrases.xlsx"

# Calc read every text constant as its text, so it saves the plain text.
grep -q '^2,1,00123456\r\?$' "$RD_TMP/utf8/phrases.csv" ||
  rd_fail "Calc did not save 00123456 as text: $(grep '^2,1,' "$RD_TMP/utf8/phrases.csv")"
iconv -f UTF-8 -t UTF-8 "$RD_TMP/gbk/phrases.csv" >/dev/null 2>&1 &&
  rd_fail "the GBK file Calc saved is UTF-8"
grep -q "^2,7,$(printf -- '-5元' | iconv -f UTF-8 -t GBK)" "$RD_TMP/gbk/phrases.csv" ||
  rd_fail "Calc's GBK file does not hold -5元 in GBK"

for kind in utf8 gbk; do
  status=0
  run --import "$RD_TMP/$kind/phrases.csv" >"$RD_TMP/import.out" 2>&1 || status=$?
  rd_assert_eq 0 "$status" "exit status of the $kind import: $(cat "$RD_TMP/import.out")"
  if [ "$kind" = gbk ]; then read_as=GBK; else read_as="UTF-8( with byte-order mark)?"; fi
  rd_assert_match "/$kind/phrases\.csv: read as $read_as\.\$" "$(sed -n 1p "$RD_TMP/import.out")" \
    "the encoding of the $kind file"
  rd_assert_eq "No slot changed: every row matches its phrase; nothing was written." \
    "$(sed -n '2,$p' "$RD_TMP/import.out")" "the $kind import after Calc"
done
rd_assert_eq "$before" "$(md5sum "$data"/*.dat)" "data files after both imports"
echo "PASS: ${#texts[@]} texts through Calc and back in UTF-8 and GBK, no slot changed"
