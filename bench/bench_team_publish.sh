#!/usr/bin/env bash
# A team's publish to the agent's panel on one local team folder: from the
# lead's `replydeck --publish` to the agent's running panel sending the new
# phrase (row 2 of set 1 pressed again and again, read back from the
# clipboard). The agent looks every 5 s, and at once on the local folder's
# change notice; the publishes fall at random moments of its look. Target:
# median and worst <= 6 s. RD_BENCH_PUBLISHES publishes (default 20).
. "$(dirname "$0")/../tests/desktop/lib.sh"
. "$(dirname "$0")/../tests/desktop/teamlib.sh"
rd_ensure_display
publishes=${RD_BENCH_PUBLISHES:-20}
target_ms=6000
team="$RD_TMP/team"
mkdir -p "$team"

rd_team_desks "$team" "$team" team
rd_watch_row 2

rd_publish_rounds "$publishes" "发布的新话术" 30
rd_unwatch_row
median=$MEDIAN worst=$WORST

echo "publish to visible on a local team folder, $publishes publishes: ${TIMES[*]} ms"
echo "median $median ms, worst $worst ms (target <= $target_ms ms each, the look every 5 s)"
[ "$median" -le $target_ms ] || rd_fail "median $median ms > $target_ms ms"
[ "$worst" -le $target_ms ] || rd_fail "worst $worst ms > $target_ms ms"
echo "PASS"
