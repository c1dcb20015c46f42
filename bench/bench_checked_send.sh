#!/usr/bin/env bash
# The checked automatic send on the private X display, into the chat stand-in,
# at each pace of sendPace: the classic 500 ms steps ("classic") and the fast pace.
# For RD_BENCH_SENDS sends each (default 50), from the stand-in's own clock:
#   - the Ctrl+V to its confirmation: at most from the stand-in's Ctrl+V to its
#     pasted text (the read that confirms it comes in between);
#   - the whole send, from the click into the input box to the pointer back
#     where the agent pressed the phrase.
# Fails unless every send arrives exactly once with its phrase, the classic
# steps take about 1.5 s (a median of 1.4 to 1.7 s) and the fast pace a median
# below 300 ms.
. "$(dirname "$0")/../tests/desktop/lib.sh"
rd_ensure_display
export XDG_DATA_HOME="$RD_TMP/data"
export XDG_CONFIG_HOME="$RD_TMP/config"
data="$XDG_DATA_HOME/Replydeck"
conf="$XDG_CONFIG_HOME/Replydeck/Replydeck.conf"
sends=${RD_BENCH_SENDS:-50}
failed=0

# Every "AT what" time after line AFTER of the stand-in's output, in order.
at() { tail -n +"$(($2 + 1))" "$CHATPEER_OUT" | awk -v w="$1" '$1 == "AT" && $2 == w {print $3}'; }
# "median p95" of the numbers given.
stats() {
  printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1}
    END {m = a[int((NR + 1) / 2)]; i = int(NR * 0.95 + 0.999); if (i < 1) i = 1; print m, a[i]}'
}

rd_start_chatpeer 100,300 --times --watch-pointer
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
mkdir -p "$(dirname "$conf")"

for pace in classic fast; do
  printf '[General]\nsendPace=%s\n' "$pace" >"$conf"
  rd_start_panel "$pace"
  rd_click $((PX + 32)) $((PY + 412)) # set 1
  sleep 0.3
  row_x=$((PX + 122)) row_y=$((PY + 24)) # row 2's text
  xdotool mousemove --sync "$row_x" "$row_y"
  sleep 0.2
  start=$(rd_lines "$CHATPEER_OUT")
  reads=() wholes=() phrase=""
  for i in $(seq "$sends"); do
    after=$(rd_lines "$CHATPEER_OUT")
    xdotool click 1
    for _ in $(seq 250); do
      [ -n "$(at home "$after")" ] && grep -q '^SENT:' <(tail -n +"$((after + 1))" "$CHATPEER_OUT") && break
      sleep 0.02
    done
    [ -n "$phrase" ] || phrase=$(rd_clipboard)
    press=$(at press "$after" | head -n1) key=$(at key "$after" | head -n1)
    text=$(at text "$after" | head -n1) home=$(at home "$after" | head -n1)
    [ -n "$press" ] && [ -n "$key" ] && [ -n "$text" ] && [ -n "$home" ] ||
      rd_fail "$pace, send $i did not run whole: $(tail -n +"$((after + 1))" "$CHATPEER_OUT")"
    reads+=($((text - key))) wholes+=($((home - press)))
    sleep 0.3
  done
  kill "$APP" 2>/dev/null || true
  sleep 0.5
  out=$(tail -n +"$((start + 1))" "$CHATPEER_OUT")
  arrived=$(grep -c '^SENT:' <<<"$out" || true)
  right=$(grep -cxF "SENT:$phrase" <<<"$out" || true)
  read -r rm rp < <(stats "${reads[@]}")
  read -r wm wp < <(stats "${wholes[@]}")
  echo "sendPace=$pace, $sends checked automatic sends into the stand-in:"
  echo "  Ctrl+V to confirmation (at most, to the pasted text): median $rm ms, p95 $rp ms"
  echo "  first click to the pointer back:                      median $wm ms, p95 $wp ms"
  echo "  sends arrived: $arrived, each with its phrase once: $right"
  if [ "$arrived" != "$sends" ] || [ "$right" != "$sends" ]; then
    echo "MISSED: $sends sends should arrive once each"
    failed=1
  fi
  if [ "$pace" = classic ] && ((wm < 1400 || wm > 1700)); then
    echo "MISSED: the classic steps should hold the pointer about 1.5 s"
    failed=1
  fi
  if [ "$pace" = fast ] && ((wm >= 300)); then
    echo "MISSED: the fast pace should give the pointer back within 300 ms (median)"
    failed=1
  fi
done
exit "$failed"
