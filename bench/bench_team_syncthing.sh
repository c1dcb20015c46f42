#!/usr/bin/env bash
# A team's publish carried by Syncthing: from `replydeck --publish` on desk
# A (the lead, its own copy of the team folder) to desk B's running panel
# sending the new phrase, through two Syncthing instances on 127.0.0.1. A
# figure to report, without a target: it is mostly the sync engine's own
# delay. RD_BENCH_PUBLISHES publishes (default 5).
. "$(dirname "$0")/../tests/desktop/lib.sh"
. "$(dirname "$0")/../tests/desktop/teamlib.sh"
command -v syncthing >/dev/null ||
  { echo "SKIP: syncthing is not installed (Debian package syncthing): no figure through it"; exit 77; }
rd_ensure_display
publishes=${RD_BENCH_PUBLISHES:-5}

rd_syncthing_pair "$RD_TMP/lead/team" "$RD_TMP/agent/team"
rd_team_desks "$RD_TMP/agent/team" "$RD_TMP/lead/team" syncthing
rd_watch_row 2

stuck() {
  ls -la "$RD_TMP/lead/team" "$RD_TMP/agent/team" >&2
  tail -5 "$RD_TMP/st-1.out" >&2
}
rd_publish_rounds "$publishes" "同步过来的话术" 120 stuck
rd_unwatch_row
median=$MEDIAN worst=$WORST

echo "publish on desk A to visible on desk B through Syncthing, $publishes publishes: ${TIMES[*]} ms"
echo "median $median ms, worst $worst ms (no target: the sync engine's delay and the 5 s look)"
