#!/usr/bin/env bash
# `replydeck --import` killed at each of its durable writes in turn (the file
# layer's RD_KILL_AT_WRITE): every phrase file is left wholly old or wholly
# new, and the next command puts a cut-off import back from its backup and
# says so, until an import gets through.
. "$(dirname "$0")/lib.sh"

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$replydeck" "$@"; }
sums() { (cd "$data" && md5sum Data?.dat); }

run --export "$RD_TMP/before.csv" >/dev/null || rd_fail "the first export failed"
old=$(sums)
printf 'set,slot,text\n1,2,新的问候\n2,30,第二组\n4,1,第四组\n6,7,库里的\n' >"$RD_TMP/change.csv"

killed=0
undone=0
for n in $(seq 1 60); do
  status=0
  RD_KILL_AT_WRITE=$n run --import "$RD_TMP/change.csv" >"$RD_TMP/out" 2>"$RD_TMP/err" || status=$?
  now=$(sums)
  if [ "$status" -eq 0 ]; then
    break
  fi
  [ "$status" -eq 137 ] || rd_fail "write $n: status $status, not a kill ($(cat "$RD_TMP/err"))"
  killed=$((killed + 1))
  # Each file wholly old or new (the new ones are known after the loop).
  paste <(echo "$old") <(echo "$now") | while read -r a _ b _; do
    [ "$a" = "$b" ] || echo "$b" >>"$RD_TMP/changed-$n"
  done
  # The next command finds a cut-off import and undoes it, saying so.
  status=0
  run --export "$RD_TMP/after.csv" >"$RD_TMP/out2" 2>"$RD_TMP/err2" || status=$?
  rd_assert_eq 0 "$status" "export after a kill at write $n"
  if grep -q "was cut off before it ended; the phrase files were put back" "$RD_TMP/err2"; then
    undone=$((undone + 1))
    rd_assert_eq "$old" "$(sums)" "files after the start undid the import killed at write $n"
  fi
  [ -e "$data/change.pending" ] && rd_fail "the marker outlived the next start (write $n)"
  now=$(sums)
  [ "$now" = "$old" ] || rd_fail "write $n: the import's files stayed although it was killed"
done
rd_assert_eq 0 "$status" "the import that got through"
[ "$killed" -ge 4 ] || rd_fail "only $killed kills: the write trap did not stop the import"
[ "$undone" -ge 1 ] || rd_fail "no start had to undo an import"
new=$(sums)
# Every file a killed run changed holds exactly its new content.
for f in "$RD_TMP"/changed-*; do
  [ -e "$f" ] || continue
  while read -r sum; do
    grep -q "^$sum " <<<"$new" || rd_fail "$(basename "$f"): a file neither old nor new"
  done <"$f"
done
grep -q $'^1,2,新的问候\r$' <(run --export -) || rd_fail "the import that got through is not there"
ls -A "$data" | grep -q '\.tmp$' && rd_fail "temporary files left: $(ls -A "$data")"
echo "PASS: import killed at each of $killed writes, undone by the next start $undone times"
