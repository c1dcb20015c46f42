#!/usr/bin/env bash
# A team's publish to the agent's panel on one local team folder: from the
# lead's `replydeck --publish` to the agent's running panel sending the new
# phrase (row 2 of set 1 pressed again and again, read back from the
# clipboard). The agent looks every 5 s, so the publishes fall at random
# moments of its look. Target: median and worst <= 6 s. RD_BENCH_PUBLISHES
# publishes (default 20).
. "$(dirname "$0")/../tests/desktop/lib.sh"
. "$(dirname "$0")/../tests/desktop/teamlib.sh"
rd_ensure_display
publishes=${RD_BENCH_PUBLISHES:-20}
target_ms=6000
team="$RD_TMP/team"
mkdir -p "$team"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

rd_desk_env agent
rd_desk agent --team "$team" >/dev/null || rd_fail "the agent could not join the team"
rd_write_mouse "$XDG_DATA_HOME/Replydeck" 500 600 600 600 1
rd_start_panel team
rd_desk lead --team "$team" >/dev/null || rd_fail "the lead could not join the team"
rd_watch_row 2

times=()
for i in $(seq "$publishes"); do
  # Anywhere in the agent's 5 s between two looks.
  sleep "$((RANDOM % 5)).$((RANDOM % 10))"
  text="第${i}次发布的新话术"
  printf '\xef\xbb\xbfset,slot,text\r\n1,2,%s\r\n' "$text" >"$RD_TMP/publish.csv"
  t0=$(now_ms)
  rd_desk lead --publish --sets 1 --from "$RD_TMP/publish.csv" >"$RD_TMP/publish.out" 2>&1 ||
    rd_fail "publish $i failed: $(cat "$RD_TMP/publish.out")"
  until rd_row_holds "$text"; do
    (($(now_ms) - t0 < 30000)) || rd_fail "publish $i: after 30 s row 2 still sends '$GOT'"
  done
  times+=($(($(now_ms) - t0)))
done
rd_unwatch_row

read -r median worst < <(printf '%s\n' "${times[@]}" | sort -n |
  awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)], a[NR]}')
echo "publish to visible on a local team folder, $publishes publishes: ${times[*]} ms"
echo "median $median ms, worst $worst ms (target <= $target_ms ms each, the look every 5 s)"
[ "$median" -le $target_ms ] || rd_fail "median $median ms > $target_ms ms"
[ "$worst" -le $target_ms ] || rd_fail "worst $worst ms > $target_ms ms"
echo "PASS"
