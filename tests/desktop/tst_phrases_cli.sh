#!/usr/bin/env bash
# replydeck --export / --import run without any X display: a missing data
# folder is seeded first, "-" is standard output and input, and the exit
# status says 0 done, 2 wrong command line, 1 anything else, with one line
# per error naming the file, the line and the reason.
. "$(dirname "$0")/lib.sh"

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$replydeck" "$@"; }

# Export to standard output into a folder that does not exist yet.
status=0
run --export - >"$RD_TMP/all.csv" 2>"$RD_TMP/err" || status=$?
rd_assert_eq 0 "$status" "exit status of --export -"
[ -s "$RD_TMP/err" ] && rd_fail "--export - wrote to stderr: $(cat "$RD_TMP/err")"
for f in Data1.dat Data2.dat Data3.dat Data4.dat Data5.dat Data6.dat Mouse.dat; do
  [ -f "$data/$f" ] || rd_fail "$f was not seeded"
done
rd_assert_eq "efbbbf" "$(head -c3 "$RD_TMP/all.csv" | od -An -tx1 | tr -d ' ')" "byte-order mark"
rd_assert_eq 251 "$(grep -c $'\r$' "$RD_TMP/all.csv")" "CR LF lines (header and 250 rows)"
grep -q $'^1,2,你好！\r$' "$RD_TMP/all.csv" || rd_fail "set 1 slot 2 is not exported"

# A spreadsheet's edit, saved in GBK, imported from standard input.
before=$(md5sum "$data"/Data*.dat | sed 's|  .*/| |')
sed 's/^3,7,.*$/3,7,"改好了, ""新"" 的"\r/' "$RD_TMP/all.csv" | tail -c +4 |
  iconv -f UTF-8 -t GBK >"$RD_TMP/gbk.csv"
status=0
run --import - <"$RD_TMP/gbk.csv" >"$RD_TMP/out" 2>"$RD_TMP/err" || status=$?
rd_assert_eq 0 "$status" "exit status of --import -"
rd_assert_eq "standard input: read as GBK." "$(sed -n 1p "$RD_TMP/out")" "the encoding it read"
rd_assert_match "^1 slot changed: set 3 slot 7\. .*backups/[0-9]{8}-[0-9]{6}/\$" "$(sed -n '2,$p' "$RD_TMP/out")" "summary"
after=$(md5sum "$data"/Data*.dat | sed 's|  .*/| |')
rd_assert_eq "$(grep -v Data3 <<<"$before")" "$(grep -v Data3 <<<"$after")" "files other than Data3.dat"
expected=$(printf '%s' '改好了, "新" 的' | iconv -f UTF-8 -t GBK | od -An -tx1 -v | tr -d ' \n')
stored=$(dd if="$data/Data3.dat" bs=1 skip=$((7 * 200 - 1)) count=200 status=none | od -An -tx1 -v | tr -d ' \n')
rd_assert_eq "$expected" "${stored:0:${#expected}}" "GBK bytes of set 3 slot 7"

# A copy that runs (the data folder's one-copy lock held by a live process)
# shows the new phrases only after a restart, and the command says so.
rd_start "$RD_TMP/holder.out" "$(rd_bin x11probe)" lock
holder=$RD_LAST_PID
rd_expect_line "$RD_TMP/holder.out" '^PREVIOUS 0$' "the stand-in copy takes the lock"
printf 'set,slot,text\n2,2,又改了\n' >"$RD_TMP/one.csv"
status=0
run --import "$RD_TMP/one.csv" >"$RD_TMP/out" 2>"$RD_TMP/err" || status=$?
rd_assert_eq 0 "$status" "exit status with a running copy"
grep -q "^Replydeck is running: its rows show the new phrases after it is started again" \
  "$RD_TMP/out" || rd_fail "no word about the running copy: $(cat "$RD_TMP/out")"
kill "$holder"
wait "$holder" 2>/dev/null || true
after=$(md5sum "$data"/Data*.dat | sed 's|  .*/| |')

# Errors: every one on its own line with the file and the line; nothing written.
printf 'set,slot,text\n1,31,a\n9,1,b\n' >"$RD_TMP/bad.csv"
status=0
run --import "$RD_TMP/bad.csv" >"$RD_TMP/out" 2>"$RD_TMP/err" || status=$?
rd_assert_eq 1 "$status" "exit status of a bad file"
grep -q "^replydeck: $RD_TMP/bad.csv:2: there is no slot 31 in set 1" "$RD_TMP/err" ||
  rd_fail "line 2 is not reported: $(cat "$RD_TMP/err")"
grep -q "^replydeck: $RD_TMP/bad.csv:3: there is no set 9" "$RD_TMP/err" ||
  rd_fail "line 3 is not reported: $(cat "$RD_TMP/err")"
rd_assert_eq "$after" "$(md5sum "$data"/Data*.dat | sed 's|  .*/| |')" "data files after a bad file"

# Wrong command lines.
for args in "--export" "--import" "--export a --import b"; do
  status=0
  # shellcheck disable=SC2086
  run $args >/dev/null 2>"$RD_TMP/err" || status=$?
  rd_assert_eq 2 "$status" "exit status of '$args'"
  [ -s "$RD_TMP/err" ] || rd_fail "no message for '$args'"
done
status=0
run --import "$RD_TMP/none.csv" 2>"$RD_TMP/err" || status=$?
rd_assert_eq 1 "$status" "exit status of a missing file"
grep -q "$RD_TMP/none.csv" "$RD_TMP/err" || rd_fail "the missing file is not named"
echo "PASS"
