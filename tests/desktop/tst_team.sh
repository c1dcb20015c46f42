#!/usr/bin/env bash
# Two desks on one machine share a team folder: a lead publishes from the
# command line, and the agent's running panel takes the phrases within 10 s
# (read back from a press's clipboard), with the agent's own sets untouched.
# A lead whose desk is behind the team is refused; publishing an older
# snapshot again rolls the agent's panel back.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

team="$RD_TMP/team"
mkdir -p "$team"
bin=$(rd_bin replydeck)
# desk NAME COMMAND...: a command line run on that desk's folders.
desk() {
  local name=$1
  shift
  XDG_DATA_HOME="$RD_TMP/$name/data" XDG_CONFIG_HOME="$RD_TMP/$name/config" "$bin" "$@"
}

# The agent's desk, following the team, with its panel running.
export XDG_DATA_HOME="$RD_TMP/agent/data" XDG_CONFIG_HOME="$RD_TMP/agent/config"
desk agent --team "$team" >/dev/null || rd_fail "the agent could not join the team"
agent_set2=$(desk agent --export - | grep '^2,')
rd_write_mouse "$XDG_DATA_HOME/Replydeck" 500 600 600 600 1
rd_start_panel team

# A second lead joins before the first publish: its desk will be behind.
desk late --team "$team" >/dev/null || rd_fail "the second lead could not join"

# The lead publishes set 1 from a spreadsheet file.
desk lead --team "$team" >/dev/null || rd_fail "the lead could not join"
printf '\xef\xbb\xbfset,slot,text\r\n1,2,今天下午三点前付款当天发货\r\n' >"$RD_TMP/first.csv"
desk lead --publish --sets 1 --from "$RD_TMP/first.csv" >"$RD_TMP/publish1.out" 2>&1 ||
  rd_fail "the first publish failed: $(cat "$RD_TMP/publish1.out")"
first=$(ls "$team/snapshots")

# within SECONDS WANT: presses row 2 of set 1 until the clipboard holds WANT.
within() {
  local deadline=$((SECONDS + $1)) got
  while :; do
    rd_press_row 2
    sleep 0.4
    got=$(rd_clipboard)
    [ "$got" = "$2" ] && return 0
    [ $SECONDS -ge $deadline ] && rd_fail "row 2 sends '$got', not '$2', after $1 s"
    # The press unrolled set 1; the next press of its button rolls it up.
    rd_click $((PX + 32)) $((PY + 412))
    sleep 1
  done
}
within 10 "今天下午三点前付款当天发货"
echo "ok: the publish reached the agent's panel"
rd_assert_eq "$agent_set2" "$(desk agent --export - | grep '^2,')" "the agent's own set 2"

# The late lead never took the first snapshot: its publish is refused.
if desk late --publish --sets 1 >"$RD_TMP/late.out" 2>&1; then
  rd_fail "a publish behind the team was taken: $(cat "$RD_TMP/late.out")"
fi
grep -q "$(id -un) published the snapshot $first" "$RD_TMP/late.out" ||
  rd_fail "the refusal does not say who published what: $(cat "$RD_TMP/late.out")"
rd_assert_eq 1 "$(ls "$team/snapshots" | wc -l)" "snapshots after the refused publish"
echo "ok: a publish behind the team is refused"

# A second publish, then the first one again: the panel follows both.
rd_click $((PX + 32)) $((PY + 412))
printf '\xef\xbb\xbfset,slot,text\r\n1,2,节日期间暂停发货\r\n' >"$RD_TMP/second.csv"
desk lead --publish --sets 1 --from "$RD_TMP/second.csv" >/dev/null 2>&1 || rd_fail "the second publish failed"
within 10 "节日期间暂停发货"
rd_click $((PX + 32)) $((PY + 412))
desk lead --publish --from "$first" >"$RD_TMP/rollback.out" 2>&1 ||
  rd_fail "the rollback failed: $(cat "$RD_TMP/rollback.out")"
within 10 "今天下午三点前付款当天发货"
echo "ok: a rollback reached the agent's panel"

# A pointer that would hang a reader (a pipe nobody writes): the looks go on
# off the panel's thread, and a press still pastes at once.
rd_click $((PX + 32)) $((PY + 412))
rm "$team/current.txt"
mkfifo "$team/current.txt"
sleep 6
# Off the set button first: a synchronous move to where the pointer already
# is would wait for a motion that never comes.
xdotool mousemove 5 5
sleep 0.2
start_ms=$(date +%s%3N)
rd_press_row 2
rd_wait_clipboard "row 2 pressed beside a pipe as the pointer"
rd_assert_eq "今天下午三点前付款当天发货" "$CLIPBOARD" "the phrase sent while the pointer is a pipe"
elapsed=$(($(date +%s%3N) - start_ms))
[ "$elapsed" -lt 3000 ] || rd_fail "the press took $elapsed ms with a pipe as the pointer"
kill -0 "$APP" 2>/dev/null || rd_fail "the agent's program ended"
echo "ok: a pipe as the pointer holds nothing up"
echo "PASS"
