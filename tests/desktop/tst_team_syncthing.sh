#!/usr/bin/env bash
# The team folder carried by a real sync engine: two Syncthing instances,
# each with its own home, on 127.0.0.1 only (no discovery, relays or NAT),
# share the lead's and the agent's team folders. A publish on the lead's desk
# reaches the agent's running panel through them.
. "$(dirname "$0")/lib.sh"
command -v syncthing >/dev/null || { echo "SKIP: syncthing is not installed (Debian package syncthing)"; exit 77; }
rd_ensure_display

bin=$(rd_bin replydeck)
desk() {
  local name=$1
  shift
  XDG_DATA_HOME="$RD_TMP/$name/data" XDG_CONFIG_HOME="$RD_TMP/$name/config" "$bin" "$@"
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Each instance: home, device ID, sync and GUI ports, folder.
declare -A id sync gui
for side in lead agent; do
  mkdir -p "$RD_TMP/$side/team"
  id[$side]=$(syncthing generate --home="$RD_TMP/st-$side" --no-default-folder 2>&1 |
    sed -n 's/^Device ID: *//p')
  [ -n "${id[$side]}" ] || rd_fail "syncthing generate gave no device ID for $side"
  sync[$side]=$(free_port)
  gui[$side]=$(free_port)
done
for side in lead agent; do
  other=agent
  [ $side = agent ] && other=lead
  python3 - "$RD_TMP/st-$side/config.xml" "${gui[$side]}" "${sync[$side]}" "${id[lead]}" "${id[agent]}" \
    "$other" "${id[$other]}" "${sync[$other]}" "$RD_TMP/$side/team" <<'PY'
import sys, xml.etree.ElementTree as ET
path, gui, port, lead, agent, other, other_id, other_port, folder = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
root.find("gui/address").text = "127.0.0.1:" + gui
options = root.find("options")
settings = {"listenAddress": "tcp://127.0.0.1:" + port, "globalAnnounceEnabled": "false",
            "localAnnounceEnabled": "false", "relaysEnabled": "false", "natEnabled": "false",
            "startBrowser": "false", "urAccepted": "-1", "autoUpgradeIntervalH": "0",
            "crashReportingEnabled": "false"}
for key, value in settings.items():
    element = options.find(key)
    if element is None:
        element = ET.SubElement(options, key)
    element.text = value
device = ET.SubElement(root, "device", id=other_id, name=other, compression="metadata",
                       introducer="false", skipIntroductionRemovals="false", introducedBy="")
ET.SubElement(device, "address").text = "tcp://127.0.0.1:" + other_port
shared = ET.Element("folder", id="team", label="team", path=folder, type="sendreceive",
                    rescanIntervalS="60", fsWatcherEnabled="true", fsWatcherDelayS="1")
for d in (lead, agent):
    ET.SubElement(shared, "device", id=d)
root.insert(0, shared)
tree.write(path)
PY
  rd_start "$RD_TMP/st-$side.out" syncthing serve --home="$RD_TMP/st-$side" --no-browser --no-restart
done

# The agent follows its copy of the folder with the panel running; the lead
# its own copy.
export XDG_DATA_HOME="$RD_TMP/agent/data" XDG_CONFIG_HOME="$RD_TMP/agent/config"
desk agent --team "$RD_TMP/agent/team" >/dev/null || rd_fail "the agent could not join the team"
rd_write_mouse "$XDG_DATA_HOME/Replydeck" 500 600 600 600 1
rd_start_panel syncthing
desk lead --team "$RD_TMP/lead/team" >/dev/null || rd_fail "the lead could not join the team"
printf '\xef\xbb\xbfset,slot,text\r\n1,2,同步过来的新话术\r\n' >"$RD_TMP/new.csv"
started=$SECONDS
desk lead --publish --sets 1 --from "$RD_TMP/new.csv" >"$RD_TMP/publish.out" 2>&1 ||
  rd_fail "the publish failed: $(cat "$RD_TMP/publish.out")"

deadline=$((SECONDS + 90))
while :; do
  rd_press_row 2
  sleep 0.4
  got=$(rd_clipboard)
  [ "$got" = "同步过来的新话术" ] && break
  if [ $SECONDS -ge $deadline ]; then
    ls -la "$RD_TMP/lead/team" "$RD_TMP/agent/team" >&2
    tail -5 "$RD_TMP/st-agent.out" >&2
    rd_fail "after 90 s row 2 still sends '$got'"
  fi
  rd_click $((PX + 32)) $((PY + 412))
  sleep 2
done
echo "ok: the publish reached the agent's panel through Syncthing in $((SECONDS - started)) s"
echo "PASS"
