#!/usr/bin/env bash
# The agent's real program killed (SIGKILL) at random moments while it takes
# a team snapshot: each phrase file is left wholly old or wholly new, the
# next start puts back a change cut off and leaves the files all old or all
# new with no temporary file about, and a start left running catches up with
# the pointer. Two snapshots A and B differ in every slot of sets 1 to 3 and
# of the library; each round points the team at the one the agent's files
# do not hold, starts the program (its first look at start takes it) and
# kills it after a delay aimed at where the apply was measured to happen.
# RD_KILL_ROUNDS (default 200) and RD_KILL_SECONDS (default 90) bound the
# kills; every RD_KILL_CATCHUP-th round (default 6) the program is left
# running until it has caught up.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

bin=$(rd_bin replydeck)
team="$RD_TMP/team"
mkdir -p "$team"
desk() {
  local name=$1
  shift
  XDG_DATA_HOME="$RD_TMP/$name/data" XDG_CONFIG_HOME="$RD_TMP/$name/config" "$bin" "$@"
}
# The agent's commands run as a start without a display would.
export XDG_DATA_HOME="$RD_TMP/agent/data" XDG_CONFIG_HOME="$RD_TMP/agent/config"
data="$XDG_DATA_HOME/Replydeck"
headless() { env -u DISPLAY QT_QPA_PLATFORM= "$bin" "$@"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
mtime_ms() { echo $(($(date -r "$1" +%s%N) / 1000000)); }
phrase_files=(Data1.dat Data2.dat Data3.dat Data4.dat Data5.dat Data6.dat)

# Two snapshots that differ in every slot of sets 1, 2, 3 and the library.
csv() {
  local tag=$1 set slot n
  printf '\xef\xbb\xbfset,slot,text\r\n'
  for set in 1 2 3 6; do
    n=30
    [ $set = 6 ] && n=100
    for slot in $(seq $n); do
      printf '%s,%s,%s版 第%s组第%s条：亲，这是团队统一的回复话术，请放心使用\r\n' "$set" "$slot" "$tag" "$set" "$slot"
    done
  done
}
csv 甲 >"$RD_TMP/a.csv"
csv 乙 >"$RD_TMP/b.csv"
desk lead --team "$team" >/dev/null || rd_fail "the lead could not join"
desk lead --publish --sets 1,2,3,library --from "$RD_TMP/a.csv" >"$RD_TMP/publish.out" 2>&1 ||
  rd_fail "publishing A failed: $(cat "$RD_TMP/publish.out")"
cp "$team/current.txt" "$RD_TMP/pointer-A"
desk lead --publish --from "$RD_TMP/b.csv" >"$RD_TMP/publish.out" 2>&1 ||
  rd_fail "publishing B failed: $(cat "$RD_TMP/publish.out")"
cp "$team/current.txt" "$RD_TMP/pointer-B"
snapshot_of() { sed -n 's/^snapshot=//p' "$RD_TMP/pointer-$1"; }
declare -A name=([A]=$(snapshot_of A) [B]=$(snapshot_of B))
[ "${name[A]}" != "${name[B]}" ] || rd_fail "the two publishes made one snapshot"

# point_at A|B: the team's pointer names that snapshot, replaced whole.
point_at() {
  cp "$RD_TMP/pointer-$1" "$team/.pointer.tmp"
  mv "$team/.pointer.tmp" "$team/current.txt"
}

# The agent's phrase files with A and with B, taken without interruption.
point_at A
desk agent --team "$team" >"$RD_TMP/join.out" 2>&1 || rd_fail "the agent could not join: $(cat "$RD_TMP/join.out")"
mkdir "$RD_TMP/ref-A" "$RD_TMP/ref-B"
for f in "${phrase_files[@]}"; do cp "$data/$f" "$RD_TMP/ref-A/"; done
point_at B
desk agent --team "$team" >"$RD_TMP/join.out" 2>&1 || rd_fail "the agent could not take B: $(cat "$RD_TMP/join.out")"
for f in "${phrase_files[@]}"; do cp "$data/$f" "$RD_TMP/ref-B/"; done
for f in "${phrase_files[@]}"; do
  case $f in
    Data4.dat | Data5.dat)
      cmp -s "$RD_TMP/ref-A/$f" "$RD_TMP/ref-B/$f" || rd_fail "the agent's own $f differs between A and B" ;;
    *) cmp -s "$RD_TMP/ref-A/$f" "$RD_TMP/ref-B/$f" && rd_fail "$f is the same with A and with B" ;;
  esac
done
grep -q '^snapshot=' "$data/Team.txt" || rd_fail "no record after taking B"
rd_write_mouse "$data" 500 600 600 600 1

# What the data folder holds: A, B, or "mixed: ..." naming each file's side.
state() {
  local f a=0 b=0 sides=""
  for f in "${phrase_files[@]}"; do
    if cmp -s "$data/$f" "$RD_TMP/ref-A/$f" && cmp -s "$data/$f" "$RD_TMP/ref-B/$f"; then
      sides+=" $f=both"
    elif cmp -s "$data/$f" "$RD_TMP/ref-A/$f"; then
      a=$((a + 1))
      sides+=" $f=A"
    elif cmp -s "$data/$f" "$RD_TMP/ref-B/$f"; then
      b=$((b + 1))
      sides+=" $f=B"
    else
      sides+=" $f=NEITHER"
    fi
  done
  if [[ $sides == *NEITHER* ]]; then
    echo "torn:$sides"
  elif [ $b = 0 ]; then
    echo A
  elif [ $a = 0 ]; then
    echo B
  else
    echo "mixed:$sides"
  fi
}
recorded() { sed -n 's/^snapshot=//p' "$data/Team.txt" 2>/dev/null || true; }
leftovers() { find "$data" \( -name '*.tmp' -o -name '.partial-*' \) -printf '%P\n'; }
backups() { ls "$data/backups" 2>/dev/null || true; }

# One start that may be killed after delay milliseconds ("" = left running
# until it has caught up). Sets PHASE to where a kill landed.
start_round() {
  local target=$1 delay=$2 pid t0 before
  before=$(backups)
  t0=$(now_ms)
  "$bin" >>"$RD_TMP/agent.out" 2>&1 &
  pid=$!
  rd_track $pid
  if [ -n "$delay" ]; then
    local secs
    printf -v secs '%d.%03d' $((delay / 1000)) $((delay % 1000))
    sleep "$secs"
    kill -9 $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    rd_untrack $pid
    if [ "$(recorded)" = "${name[$target]}" ]; then
      PHASE=after
    elif [ -e "$data/change.pending" ]; then
      PHASE=files
    elif [ -n "$(find "$data/backups" -maxdepth 1 -name '.partial-*')" ]; then
      PHASE=backup
    elif [ "$(backups)" != "$before" ]; then
      [ "$(state)" = "$target" ] && PHASE=record || PHASE=marker
    else
      PHASE=before
    fi
    return 0
  fi
  local deadline=$((SECONDS + 30))
  until [ "$(recorded)" = "${name[$target]}" ] && [ ! -e "$data/change.pending" ]; do
    [ $SECONDS -lt $deadline ] || rd_fail "a start left running did not take $target within 30 s (files: $(state))"
    kill -0 $pid 2>/dev/null || rd_fail "the program ended: $(tail -5 "$RD_TMP/agent.out")"
    sleep 0.05
  done
  # Where the apply happened: from the first copy into its backup to the
  # record, in milliseconds after the start (a start that only had the
  # record to write made no backup).
  local newest first
  APPLY_FROM=""
  newest=$(comm -13 <(echo "$before") <(backups) | head -n1)
  if [ -n "$newest" ]; then
    first=$(for f in "$data/backups/$newest"/*; do mtime_ms "$f"; done | sort -n | head -n1)
    APPLY_FROM=$((first - t0))
    APPLY_TO=$(($(mtime_ms "$data/Team.txt") - t0))
  fi
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  rd_untrack $pid
}

# The side the files hold after a start, and the snapshot the next round
# points at: the other side, so that the start has every slot to write;
# but a record still naming the old side after a kill between the last
# file and the record is caught up first (the pointer of a real team never
# names an older snapshot again, so the record is otherwise never behind).
other() { [ "$1" = A ] && echo B || echo A; }
next_target() {
  local side=$1
  [ "$(recorded)" = "${name[$side]}" ] && other "$side" || echo "$side"
}

# Where the apply happens: measured on starts left running (its middle and
# half its length), then followed by where the kills land, as the machine's
# load and warm caches move it.
aim=0
spread=0
measured() {
  [ -n "$APPLY_FROM" ] || return 0
  [ "${1:-}" = aim ] && aim=$(((APPLY_FROM + APPLY_TO) / 2))
  spread=$(((APPLY_TO - APPLY_FROM) / 2 + 10))
}
side=B
for _ in 1 2 3; do
  target=$(next_target "$side")
  point_at "$target"
  start_round "$target" ""
  measured aim
  side=$(state)
  rd_assert_eq "$target" "$side" "files after a start left running"
done
echo "the apply runs from $APPLY_FROM to $APPLY_TO ms after the start" >&2

max_rounds=${RD_KILL_ROUNDS:-200}
max_seconds=${RD_KILL_SECONDS:-90}
catchup=${RD_KILL_CATCHUP:-6}
declare -A phases=([before]=0 [backup]=0 [marker]=0 [files]=0 [record]=0 [after]=0)
kills=0
step=2
last_miss=""
undone=0
caught=0
started=$SECONDS
round=0
while [ "$kills" -lt "$max_rounds" ] && [ $((SECONDS - started)) -lt "$max_seconds" ]; do
  round=$((round + 1))
  target=$(next_target "$side")
  point_at "$target"
  if [ $((round % catchup)) = 0 ]; then
    start_round "$target" ""
    measured
    side=$(state)
    rd_assert_eq "$target" "$side" "round $round: files after a start left running"
    left=$(leftovers)
    [ -z "$left" ] || rd_fail "round $round: left after a start that caught up: $left"
    caught=$((caught + 1))
    continue
  fi
  # Most delays around the apply, the rest anywhere up to it.
  if [ $((RANDOM % 5)) -lt 4 ]; then
    delay=$((aim - spread + RANDOM % (2 * spread + 1)))
  else
    delay=$((RANDOM % (aim + spread + 100)))
  fi
  [ "$delay" -ge 0 ] || delay=0
  start_round "$target" "$delay"
  # The aim follows where the kills land: a step that doubles while they
  # keep missing on one side (a busy machine moves the apply by hundreds of
  # milliseconds) and halves once they cross it or land inside.
  case $PHASE in
    before | after)
      [ "$PHASE" = "$last_miss" ] && step=$((step * 2 > 256 ? 256 : step * 2)) ||
        step=$((step / 2 < 2 ? 2 : step / 2))
      last_miss=$PHASE
      if [ "$PHASE" = before ]; then aim=$((aim + step)); else aim=$((aim - step)); fi
      ;;
    *)
      step=$((step / 2 < 2 ? 2 : step / 2))
      last_miss=""
      ;;
  esac
  kills=$((kills + 1))
  phases[$PHASE]=$((phases[$PHASE] + 1))
  after_kill=$(state)
  what="round $round, killed $delay ms after the start ($PHASE)"
  case $after_kill in
    torn:*) rd_fail "$what: a phrase file is neither A nor B:${after_kill#torn:}" ;;
    mixed:*)
      [ -e "$data/change.pending" ] || rd_fail "$what: files of both sides and no marker:${after_kill#mixed:}" ;;
  esac
  had_marker=0
  [ -e "$data/change.pending" ] && had_marker=1
  # The next start (here one that exports) puts back a change cut off.
  status=0
  headless --export "$RD_TMP/export.csv" >/dev/null 2>"$RD_TMP/export.err" || status=$?
  rd_assert_eq 0 "$status" "$what: the next start's status ($(cat "$RD_TMP/export.err"))"
  side=$(state)
  case $side in
    A | B) ;;
    *) rd_fail "$what: after the next start the files are ${side}" ;;
  esac
  [ ! -e "$data/change.pending" ] || rd_fail "$what: the marker outlived the next start"
  if [ $had_marker = 1 ]; then
    grep -q "was cut off before it ended; the phrase files were put back" "$RD_TMP/export.err" ||
      rd_fail "$what: the start did not say it put a change back: $(cat "$RD_TMP/export.err")"
    rd_assert_eq "$(other "$target")" "$side" "$what: files put back by the next start"
    undone=$((undone + 1))
  fi
  left=$(find "$data" -name '*.tmp' -not -path '*/.partial-*' -printf '%P\n')
  [ -z "$left" ] || rd_fail "$what: temporary files left after the next start: $left"
done

# The last start is left running: it catches up with the pointer.
target=$(next_target "$side")
point_at "$target"
start_round "$target" ""
rd_assert_eq "$target" "$(state)" "files after the last start"
left=$(leftovers)
[ -z "$left" ] || rd_fail "left after the last start: $left"
caught=$((caught + 1))

inside=$((phases[backup] + phases[marker] + phases[files] + phases[record]))
echo "$kills kills in $((SECONDS - started)) s: before the apply ${phases[before]}," \
  "in its backup ${phases[backup]}, before its marker ${phases[marker]}," \
  "while its files were replaced ${phases[files]}, before its record ${phases[record]}," \
  "after it ${phases[after]}; $undone changes put back; $caught starts caught up"
[ "$kills" -ge 20 ] || rd_fail "only $kills kills in the time given"
# Enough of them inside the apply to mean something; a busy machine moves
# it by hundreds of milliseconds, so the share inside varies (a fifth to
# two thirds here), the count needed does not.
[ "$inside" -ge 10 ] || rd_fail "only $inside of $kills kills landed inside the apply"
[ "$undone" -ge 1 ] || rd_fail "no kill cut off the replacing of the phrase files"
echo "PASS"
