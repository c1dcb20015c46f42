# shellcheck shell=bash
# Sourced after lib.sh by the team's desktop tests and benchmarks: desks of
# one machine, the panel's row read back, and a pair of Syncthing instances.
#
#   rd_desk NAME ARGS...              run replydeck on desk NAME's own folders
#                                     ($RD_TMP/NAME/data and $RD_TMP/NAME/config)
#   rd_desk_env NAME                  export those folders: what the script
#                                     starts from now on runs on desk NAME
#   rd_team_desks AGENT_DIR LEAD_DIR NAME
#                                     desk "agent" follows AGENT_DIR with its
#                                     panel running (send mode 1; its files
#                                     from now on), desk "lead" LEAD_DIR
#   rd_watch_row ROW                  unroll set 1 and press row ROW (its text
#                                     goes to the clipboard); the list stays
#                                     unrolled for rd_row_holds
#   rd_row_holds TEXT                 press the row again: true when the
#                                     clipboard then holds TEXT; sets GOT
#   rd_unwatch_row                    roll set 1 up again
#   rd_publish_rounds N WORDS LIMIT_S [STUCK]
#                                     N publishes by desk "lead" of set 1 row 2
#                                     ("第<i>次WORDS"), each at a random moment of
#                                     the agent's 5 s look, timed until the
#                                     watched row sends it; TIMES holds the ms,
#                                     MEDIAN and WORST the figures. After LIMIT_S
#                                     it fails, running STUCK first if given.
#   rd_syncthing_pair DIR1 DIR2       two Syncthing instances on 127.0.0.1 only
#                                     (no discovery, relays or NAT), homes in
#                                     RD_TMP, sharing DIR1 and DIR2 as one folder;
#                                     stopped at exit. Check first that
#                                     syncthing is installed.

rd_desk() {
  local name=$1
  shift
  XDG_DATA_HOME="$RD_TMP/$name/data" XDG_CONFIG_HOME="$RD_TMP/$name/config" "$(rd_bin replydeck)" "$@"
}

rd_desk_env() {
  export XDG_DATA_HOME="$RD_TMP/$1/data" XDG_CONFIG_HOME="$RD_TMP/$1/config"
}

rd_team_desks() {
  rd_desk_env agent
  rd_desk agent --team "$1" >/dev/null || rd_fail "the agent could not join the team"
  rd_write_mouse "$XDG_DATA_HOME/Replydeck" 500 600 600 600 1
  rd_start_panel "$3"
  rd_desk lead --team "$2" >/dev/null || rd_fail "the lead could not join the team"
}

rd_watch_row() {
  rd_press_row "$1"
  sleep 0.3
}

rd_row_holds() {
  # The pointer rests on the row: a click without a move.
  xdotool click 1
  sleep 0.15
  GOT=$(rd_clipboard 2>/dev/null || true)
  [ "$GOT" = "$1" ]
}

rd_unwatch_row() {
  rd_click $((PX + 32)) $((PY + 412))
  sleep 0.3
}

rd_publish_rounds() {
  local n=$1 words=$2 limit_ms=$(($3 * 1000)) stuck=${4:-} i text t0
  now_ms() { echo $(($(date +%s%N) / 1000000)); }
  TIMES=()
  for i in $(seq "$n"); do
    sleep "$((RANDOM % 5)).$((RANDOM % 10))"
    text="第${i}次${words}"
    printf '\xef\xbb\xbfset,slot,text\r\n1,2,%s\r\n' "$text" >"$RD_TMP/publish.csv"
    t0=$(now_ms)
    rd_desk lead --publish --sets 1 --from "$RD_TMP/publish.csv" >"$RD_TMP/publish.out" 2>&1 ||
      rd_fail "publish $i failed: $(cat "$RD_TMP/publish.out")"
    until rd_row_holds "$text"; do
      if (($(now_ms) - t0 > limit_ms)); then
        [ -n "$stuck" ] && "$stuck"
        rd_fail "publish $i: after $3 s row 2 still sends '$GOT'"
      fi
    done
    TIMES+=($(($(now_ms) - t0)))
  done
  # shellcheck disable=SC2034 # the caller's figures
  read -r MEDIAN WORST < <(printf '%s\n' "${TIMES[@]}" | sort -n |
    awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)], a[NR]}')
}

rd_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

rd_syncthing_pair() {
  local dirs=("$1" "$2") i other
  local -a ids ports guis
  for i in 0 1; do
    mkdir -p "${dirs[$i]}"
    ids[$i]=$(syncthing generate --home="$RD_TMP/st-$i" --no-default-folder 2>&1 |
      sed -n 's/^Device ID: *//p')
    [ -n "${ids[$i]}" ] || rd_fail "syncthing generate gave no device ID for ${dirs[$i]}"
    ports[$i]=$(rd_free_port)
    guis[$i]=$(rd_free_port)
  done
  for i in 0 1; do
    other=$((1 - i))
    python3 - "$RD_TMP/st-$i/config.xml" "${guis[$i]}" "${ports[$i]}" "${ids[0]}" "${ids[1]}" \
      "st-$other" "${ids[$other]}" "${ports[$other]}" "${dirs[$i]}" <<'PY'
import sys, xml.etree.ElementTree as ET
path, gui, port, first, second, other, other_id, other_port, folder = sys.argv[1:]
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
for d in (first, second):
    ET.SubElement(shared, "device", id=d)
root.insert(0, shared)
tree.write(path)
PY
    rd_start "$RD_TMP/st-$i.out" syncthing serve --home="$RD_TMP/st-$i" --no-browser --no-restart
  done
}
