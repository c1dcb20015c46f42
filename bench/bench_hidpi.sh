#!/usr/bin/env bash
# Ratio 2 beside ratio 1 in one run, on a 2560x1600 screen of its own:
# exec to the first window and to the panel shown, resident memory after start-up, and the cost of one
# shape rebuild of the panel with its list open (headless, same ratios).
# RD_BENCH_RUNS (default 5) starts per ratio.
. "$(dirname "$0")/../tests/desktop/lib.sh"
rd_own_display 2560x1600
export XDG_DATA_HOME="$RD_TMP/data"
replydeck=$(rd_bin replydeck)
shape=$(dirname "$replydeck")/bench/bench_shape
[ -x "$shape" ] || rd_fail "bench_shape is not built next to $replydeck"
runs=${RD_BENCH_RUNS:-5}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
# Waits until a viewable "Replydeck" window of the given size exists.
wait_mapped() {
  local id
  for _ in $(seq 2000); do
    for id in $(xdotool search --onlyvisible --name '^Replydeck$' 2>/dev/null); do
      [ "$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h}')" = "$1" ] &&
        return 0
    done
    sleep 0.005
  done
  return 1
}

for ratio in 1 2; do
  size="$((349 * ratio))x$((484 * ratio))"
  QT_SCALE_FACTOR=$ratio "$replydeck" & pid=$!; rd_track $pid
  wait_mapped "$size" || rd_fail "panel never mapped at ratio $ratio"
  kill $pid; wait $pid 2>/dev/null || true
  splash=() panel=()
  for i in $(seq "$runs"); do
    t0=$(now_ms)
    QT_SCALE_FACTOR=$ratio "$replydeck" & pid=$!; rd_track $pid
    wait_mapped "$((100 * ratio))x$((98 * ratio))" || rd_fail "splash never shown at ratio $ratio"
    t1=$(now_ms)
    wait_mapped "$size" || rd_fail "panel never shown at ratio $ratio"
    splash+=($((t1 - t0))) panel+=($(($(now_ms) - t0)))
    if [ "$i" -lt "$runs" ]; then kill $pid; wait $pid 2>/dev/null || true; fi
  done
  sleep 1
  echo "ratio $ratio: exec to first window (splash) shown: median $(printf '%s\n' "${splash[@]}" | median) ms (runs: ${splash[*]})"
  echo "ratio $ratio: exec to panel ($size) shown: median $(printf '%s\n' "${panel[@]}" | median) ms (the splash runs 1100 ms of it)"
  echo "ratio $ratio: resident after start-up $(awk '/VmRSS/{printf "%.1f MiB", $2/1024}' /proc/$pid/status), peak $(awk '/VmHWM/{printf "%.1f MiB", $2/1024}' /proc/$pid/status)"
  kill $pid; wait $pid 2>/dev/null || true
  echo "ratio $ratio: $(QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$ratio "$shape" 2>/dev/null)"
done
