#!/usr/bin/env bash
# Start-up of the real program: exec to splash mapped and to panel mapped,
# resident memory after start-up, CPU while idling with the panel shown.
# RD_BENCH_RUNS (default 10) starts, RD_BENCH_IDLE (default 60) seconds idle.
. "$(dirname "$0")/../tests/desktop/lib.sh"
rd_ensure_display
export XDG_DATA_HOME="$RD_TMP/data"
replydeck=$(rd_bin replydeck)
runs=${RD_BENCH_RUNS:-10}
idle=${RD_BENCH_IDLE:-60}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
# Waits until a "Replydeck" window of the given size is viewable somewhere.
wait_mapped() {
  for _ in $(seq 2000); do
    xwininfo -root -tree 2>/dev/null | grep -E "\"Replydeck\": \\(\"replydeck\".* $1[+-]" >/dev/null && return 0
    sleep 0.002
  done
  return 1
}

# One start to seed the data folder, so the runs measure ordinary starts.
"$replydeck" & pid=$!; rd_track $pid
wait_mapped 349x484 || rd_fail "panel never mapped"
kill $pid; wait $pid 2>/dev/null || true

splash=() panel=()
for i in $(seq "$runs"); do
  t0=$(now_ms)
  "$replydeck" & pid=$!; rd_track $pid
  wait_mapped 100x98 || rd_fail "splash never mapped"
  t1=$(now_ms)
  wait_mapped 349x484 || rd_fail "panel never mapped"
  t2=$(now_ms)
  splash+=($((t1 - t0))) panel+=($((t2 - t0)))
  if [ "$i" -lt "$runs" ]; then kill $pid; wait $pid 2>/dev/null || true; fi
done
echo "exec to splash mapped: median $(printf '%s\n' "${splash[@]}" | median) ms (runs: ${splash[*]})"
echo "exec to panel mapped:  median $(printf '%s\n' "${panel[@]}" | median) ms (the splash itself is designed to run 1100 ms)"

sleep 1
echo "resident after start-up: $(awk '/VmRSS/{print $2/1024 " MiB"}' /proc/$pid/status), peak $(awk '/VmHWM/{print $2/1024 " MiB"}' /proc/$pid/status)"
ticks() { awk '{print $14 + $15}' /proc/$1/stat; }
hz=$(getconf CLK_TCK)
c0=$(ticks $pid)
sleep "$idle"
c1=$(ticks $pid)
awk -v d=$((c1 - c0)) -v hz="$hz" -v s="$idle" \
  'BEGIN{printf "CPU while idling %d s with the panel shown: %.3f %% of one core\n", s, 100*d/hz/s}'
