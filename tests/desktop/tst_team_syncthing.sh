#!/usr/bin/env bash
# The team folder carried by a real sync engine: two Syncthing instances,
# each with its own home, on 127.0.0.1 only (no discovery, relays or NAT),
# share the lead's and the agent's team folders. A publish on the lead's desk
# reaches the agent's running panel through them.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/teamlib.sh"
command -v syncthing >/dev/null || { echo "SKIP: syncthing is not installed (Debian package syncthing)"; exit 77; }
rd_ensure_display

rd_syncthing_pair "$RD_TMP/lead/team" "$RD_TMP/agent/team"

# The agent follows its copy of the folder with the panel running; the lead
# its own copy.
rd_team_desks "$RD_TMP/agent/team" "$RD_TMP/lead/team" syncthing
printf '\xef\xbb\xbfset,slot,text\r\n1,2,同步过来的新话术\r\n' >"$RD_TMP/new.csv"
started=$SECONDS
rd_desk lead --publish --sets 1 --from "$RD_TMP/new.csv" >"$RD_TMP/publish.out" 2>&1 ||
  rd_fail "the publish failed: $(cat "$RD_TMP/publish.out")"

deadline=$((SECONDS + 90))
while :; do
  rd_press_row 2
  sleep 0.4
  got=$(rd_clipboard)
  [ "$got" = "同步过来的新话术" ] && break
  if [ $SECONDS -ge $deadline ]; then
    ls -la "$RD_TMP/lead/team" "$RD_TMP/agent/team" >&2
    tail -5 "$RD_TMP/st-1.out" >&2
    rd_fail "after 90 s row 2 still sends '$got'"
  fi
  rd_click $((PX + 32)) $((PY + 412))
  sleep 2
done
echo "ok: the publish reached the agent's panel through Syncthing in $((SECONDS - started)) s"
echo "PASS"
