#!/usr/bin/env bash
# The real timeline of an automatic send: from the press on a phrase to what
# another program receives (click into its input box at 500 ms, paste at
# 1000 ms, click on its send button at 1500 ms) and to the pointer coming
# back (2000 ms). RD_BENCH_SENDS sends (default 20).
. "$(dirname "$0")/../tests/desktop/lib.sh"
rd_ensure_display
export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
sends=${RD_BENCH_SENDS:-20}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# First "AT what" time after line AFTER of the chat program's output.
at() { tail -n +"$(($2 + 1))" "$CHATPEER_OUT" | awk -v w="$1" '$1 == "AT" && $2 == w {print $3; exit}'; }
# Median and worst distance from the planned time, over the given offsets.
summary() {
  local planned=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v p="$planned" '
    {d = $1 - p; a[NR] = d; if (d < 0) d = -d; if (d > worst) worst = d}
    END {printf "median %+d ms, worst %d ms off", a[int((NR + 1) / 2)], worst}'
}

rd_start_chatpeer 100,300 --times
rd_write_mouse "$data" "$CHAT_INPUT_X" "$CHAT_INPUT_Y" "$CHAT_SEND_X" "$CHAT_SEND_Y" 2
rd_start "$RD_TMP/replydeck.out" "$(rd_bin replydeck)"
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" panel
read -r px py _ _ < <(rd_geometry "$panel")
sleep 0.3
rd_click $((px + 32)) $((py + 412)) # set 1
sleep 0.3
row_x=$((px + 122)) row_y=$((py + 24)) # row 2's text
xdotool mousemove --sync "$row_x" "$row_y"
sleep 0.2

clicks=() pastes=() sends_at=() backs=()
for _ in $(seq "$sends"); do
  after=$(rd_lines "$CHATPEER_OUT")
  t0=$(now_ms)
  xdotool click 1
  back=""
  while :; do
    eval "$(xdotool getmouselocation --shell)"
    t=$(now_ms)
    if ((t - t0 > 1700)) && [ "$X $Y" = "$row_x $row_y" ]; then back=$((t - t0)); break; fi
    ((t - t0 < 4000)) || rd_fail "the pointer did not come back to the row"
    sleep 0.002
  done
  sleep 0.2
  p=$(at press "$after") x=$(at text "$after") s=$(at sent "$after")
  [ -n "$p" ] && [ -n "$x" ] && [ -n "$s" ] || rd_fail "a send was not received: $(tail -n +"$((after + 1))" "$CHATPEER_OUT")"
  clicks+=($((p - t0))) pastes+=($((x - t0))) sends_at+=($((s - t0))) backs+=("$back")
done
echo "automatic send, $sends sends, times from the press (shell clock, includes xdotool's start):"
echo "  click into the input box (500 ms):  $(summary 500 "${clicks[@]}")"
echo "  paste arrives (1000 ms):            $(summary 1000 "${pastes[@]}")"
echo "  click on the send button (1500 ms): $(summary 1500 "${sends_at[@]}")"
echo "  pointer back (2000 ms):             $(summary 2000 "${backs[@]}")"
apart=()
for i in "${!clicks[@]}"; do apart+=($((sends_at[i] - clicks[i]))); done
echo "between the two clicks, free of the start-up of xdotool (1000 ms): $(summary 1000 "${apart[@]}")"
