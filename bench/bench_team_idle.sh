#!/usr/bin/env bash
# Processor time of the running program following a team folder, its panel
# shown and nothing published: the look every 5 s (a thread reading the
# pointer) and the settings' look must cost next to nothing. Measured from
# /proc/<pid>/stat over RD_BENCH_IDLE seconds (default 120, so that one
# clock tick of 1/100 s is 0.008 % of them) once start-up has settled,
# beside a copy following no team in the same seconds. Target: < 0.05 % of
# one core. Then a publish shows that the copy measured was following all
# along.
. "$(dirname "$0")/../tests/desktop/lib.sh"
. "$(dirname "$0")/../tests/desktop/teamlib.sh"
rd_ensure_display
idle=${RD_BENCH_IDLE:-120}
team="$RD_TMP/team"
mkdir -p "$team"
bin=$(rd_bin replydeck)

rd_desk lead --team "$team" >/dev/null || rd_fail "the lead could not join the team"
rd_desk lead --publish --sets 1,library >"$RD_TMP/publish.out" 2>&1 ||
  rd_fail "the publish failed: $(cat "$RD_TMP/publish.out")"
rd_desk agent --team "$team" >/dev/null || rd_fail "the agent could not join the team"
first=$(sed -n 's/^snapshot=//p' "$RD_TMP/agent/data/Replydeck/Team.txt")
[ -n "$first" ] || rd_fail "the agent did not take the team's phrases"
rd_write_mouse "$RD_TMP/agent/data/Replydeck" 500 600 600 600 1
rd_write_mouse "$RD_TMP/alone/data/Replydeck" 500 600 600 600 1

# start DESK: its program with a runtime folder of its own; sets PID.
start() {
  mkdir -p "$RD_TMP/$1"
  mkdir -m 700 "$RD_TMP/$1/runtime"
  XDG_DATA_HOME="$RD_TMP/$1/data" XDG_CONFIG_HOME="$RD_TMP/$1/config" \
    XDG_RUNTIME_DIR="$RD_TMP/$1/runtime" "$bin" >"$RD_TMP/$1.out" 2>&1 &
  PID=$!
  rd_track $PID
}
start agent
agent=$PID
start alone
alone=$PID
for _ in $(seq 2); do rd_wait_window --role "^bl$" 15 >/dev/null; done
# Start-up's work after the panels show (fonts given back, the first look,
# the find window's counts) is over.
sleep 10
kill -0 $agent 2>/dev/null && kill -0 $alone 2>/dev/null || rd_fail "a program ended during start-up"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
a0=$(ticks $agent) b0=$(ticks $alone)
sleep "$idle"
a1=$(ticks $agent) b1=$(ticks $alone)
pct() { awk -v d="$1" -v hz="$hz" -v s="$idle" 'BEGIN{printf "%.3f", 100 * d / hz / s}'; }
ours=$(pct $((a1 - a0)))
echo "idle processor time over $idle s, panel shown (% of one core; one tick is $(pct 1)):"
echo "  following a team folder: $ours ($((a1 - a0)) ticks)"
echo "  following no team:       $(pct $((b1 - b0))) ($((b1 - b0)) ticks)"

# The copy measured was following: it takes the next publish.
printf '\xef\xbb\xbfset,slot,text\r\n1,2,空闲之后\r\n' >"$RD_TMP/after.csv"
rd_desk lead --publish --sets 1 --from "$RD_TMP/after.csv" >"$RD_TMP/publish.out" 2>&1 ||
  rd_fail "the publish after the idle time failed: $(cat "$RD_TMP/publish.out")"
for _ in $(seq 150); do
  [ "$(sed -n 's/^snapshot=//p' "$RD_TMP/agent/data/Replydeck/Team.txt")" != "$first" ] && break
  sleep 0.1
done
[ "$(sed -n 's/^snapshot=//p' "$RD_TMP/agent/data/Replydeck/Team.txt")" != "$first" ] ||
  rd_fail "the measured copy did not take a publish within 15 s: it was not following"

awk -v v="$ours" 'BEGIN{exit !(v < 0.05)}' || rd_fail "idle with a team folder: $ours % >= 0.05 %"
echo "PASS"
