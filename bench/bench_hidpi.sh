#!/usr/bin/env bash
# Ratio 2 beside ratio 1 in one run, on a 2560x1600 screen of its own:
# exec to panel mapped, resident memory after start-up, and the cost of one
# shape rebuild of the panel with its list open (headless, same ratios).
# RD_BENCH_RUNS (default 5) starts per ratio.
. "$(dirname "$0")/../tests/desktop/lib.sh"
rd_own_display 2560x1600
export XDG_DATA_HOME="$RD_TMP/data"
replydeck=$(rd_bin replydeck)
shape=$(rd_bin bench_shape)
runs=${RD_BENCH_RUNS:-5}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
wait_mapped() {
  for _ in $(seq 2000); do
    xwininfo -root -tree 2>/dev/null | grep -E "\"Replydeck\": \\(\"replydeck\".* $1[+-]" >/dev/null && return 0
    sleep 0.002
  done
  return 1
}

for ratio in 1 2; do
  size="$((349 * ratio))x$((484 * ratio))"
  QT_SCALE_FACTOR=$ratio "$replydeck" & pid=$!; rd_track $pid
  wait_mapped "$size" || rd_fail "panel never mapped at ratio $ratio"
  kill $pid; wait $pid 2>/dev/null || true
  panel=()
  for i in $(seq "$runs"); do
    t0=$(now_ms)
    QT_SCALE_FACTOR=$ratio "$replydeck" & pid=$!; rd_track $pid
    wait_mapped "$size" || rd_fail "panel never mapped at ratio $ratio"
    panel+=($(($(now_ms) - t0)))
    if [ "$i" -lt "$runs" ]; then kill $pid; wait $pid 2>/dev/null || true; fi
  done
  sleep 1
  echo "ratio $ratio: exec to panel mapped ($size): median $(printf '%s\n' "${panel[@]}" | median) ms (runs: ${panel[*]}; the splash runs 1100 ms of it)"
  echo "ratio $ratio: resident after start-up $(awk '/VmRSS/{printf "%.1f MiB", $2/1024}' /proc/$pid/status), peak $(awk '/VmHWM/{printf "%.1f MiB", $2/1024}' /proc/$pid/status)"
  kill $pid; wait $pid 2>/dev/null || true
  echo "ratio $ratio: $(QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$ratio "$shape" 2>/dev/null)"
done
