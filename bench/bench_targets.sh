#!/usr/bin/env bash
# The program against its targets, each figure beside the floor measured in the
# same run: a bare frameless, always-on-top, shaped Qt window of the panel's
# size (bench/floorwindow.cpp). At device pixel ratio 1 and 2: exec to the first
# window shown (the splash; the floor's only window) and resident memory after
# start-up; at ratio 1 the processor time while idling with the panel shown.
# Then one keystroke of the find window over 250 and 25,000 phrases, the
# crosshair's processor time, and that the program links no ICU.
# Exits non-zero when a figure misses its target. The table is also written to
# bench-targets.txt in the build folder (scripts/bench.sh prints it last).
# RD_BENCH_RUNS (default 5) starts per ratio and program, RD_BENCH_IDLE
# (default 60) seconds idle.
. "$(dirname "$0")/../tests/desktop/lib.sh"
rd_own_display 2560x1600
export XDG_DATA_HOME="$RD_TMP/data"
replydeck=$(rd_bin replydeck)
build=$(dirname "$replydeck")
floor=$build/bench/floorwindow
[ -x "$floor" ] || rd_fail "floorwindow is not built in $build/bench"
runs=${RD_BENCH_RUNS:-5}
idle=${RD_BENCH_IDLE:-60}
table=$build/bench-targets.txt
: >"$table"
missed=0

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
rss_mib() { awk '/VmRSS/{printf "%.1f", $2/1024}' "/proc/$1/status"; }
icu_kib() { awk '/^[0-9a-f]+-/{icu = /libicudata/} icu && /^Rss:/{s += $2} END{print s + 0}' "/proc/$1/smaps"; }
# Waits until a viewable window of that name and size exists.
wait_shown() {
  local id
  for _ in $(seq 3000); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [ "$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h}')" = "$2" ] &&
        return 0
    done
    sleep 0.003
  done
  return 1
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
# One line of the table: figure, value, unit, comparison, target, floor.
# "le"/"lt" compare with the target; a target given as "x1.25" is that many
# times the floor.
row() {
  local figure=$1 value=$2 unit=$3 cmp=$4 target=$5 floor=${6:-} limit verdict
  if [[ $target == x* ]]; then
    limit=$(awk -v f="$floor" -v m="${target#x}" 'BEGIN{printf "%.2f", f*m}')
    target="$target floor = $limit"
  else
    limit=$target
  fi
  if awk -v v="$value" -v l="$limit" -v c="$cmp" 'BEGIN{exit !(c == "le" ? v <= l : v < l)}'; then
    verdict=ok
  else
    verdict=MISSED
    missed=$((missed + 1))
  fi
  local sign="<="
  [ "$cmp" = lt ] && sign="<"
  printf '%-52s %10s %-4s target %s %-22s floor %-10s %s\n' "$figure" "$value" "$unit" "$sign" \
    "$target" "${floor:--}" "$verdict" | tee -a "$table"
}

# One start of each to seed the data folder and warm the caches.
"$replydeck" & pid=$!; rd_track $pid
wait_shown Replydeck 349x484 || rd_fail "panel never shown"
stop $pid
"$floor" & pid=$!; rd_track $pid
wait_shown Floor 349x484 || rd_fail "floor window never shown"
stop $pid

for ratio in 1 2; do
  export QT_SCALE_FACTOR=$ratio
  panel="$((349 * ratio))x$((484 * ratio))" splash="$((100 * ratio))x$((98 * ratio))"
  ours=() bare=()
  # Alternating, so that whatever else the machine does falls on both alike.
  for i in $(seq "$runs"); do
    t0=$(now_ms)
    "$floor" & fpid=$!; rd_track $fpid
    wait_shown Floor "$panel" || rd_fail "floor window never shown at ratio $ratio"
    bare+=($(($(now_ms) - t0)))
    t0=$(now_ms)
    "$replydeck" & pid=$!; rd_track $pid
    wait_shown Replydeck "$splash" || rd_fail "splash never shown at ratio $ratio"
    ours+=($(($(now_ms) - t0)))
    wait_shown Replydeck "$panel" || rd_fail "panel never shown at ratio $ratio"
    if [ "$i" -lt "$runs" ]; then stop $pid; stop $fpid; fi
  done
  echo "ratio $ratio: exec to first window, program: ${ours[*]} ms; floor: ${bare[*]} ms"
  sleep 2 # the program's start-up work after the panel shows has settled
  row "exec to first window, ratio $ratio (ms)" "$(printf '%s\n' "${ours[@]}" | median)" ms le x1.1 \
    "$(printf '%s\n' "${bare[@]}" | median)"
  row "resident memory after start-up, ratio $ratio (MiB)" "$(rss_mib $pid)" MiB le x1.25 "$(rss_mib $fpid)"
  # No target: the same bare window drawing what the panel's window draws (its
  # picture and thirty rows of Chinese text), for what drawing alone costs.
  "$floor" --draws "$(dirname "$0")/../assets/bl.png" & dpid=$!; rd_track $dpid
  wait_shown "Drawing floor" "$panel" || rd_fail "drawing floor never shown at ratio $ratio"
  sleep 2
  printf '  %-50s %10s MiB (the program %sx of it)\n' "beside a bare window drawing the panel's picture and text" \
    "$(rss_mib $dpid)" "$(awk -v a="$(rss_mib $pid)" -v b="$(rss_mib $dpid)" 'BEGIN{printf "%.2f", a/b}')" |
    tee -a "$table"
  stop $dpid
  if [ "$ratio" = 1 ]; then
    # ICU's data pages: Qt maps them for the floor too; the program's own
    # conversions (code page 936) go through the system, not ICU's tables.
    row "ICU data resident beyond the floor's (KiB)" \
      "$(($(icu_kib $pid) - $(icu_kib $fpid)))" KiB le 64 "$(icu_kib $fpid)"
    ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
    hz=$(getconf CLK_TCK)
    p0=$(ticks $pid) f0=$(ticks $fpid)
    sleep "$idle"
    p1=$(ticks $pid) f1=$(ticks $fpid)
    pct() { awk -v d="$1" -v hz="$hz" -v s="$idle" 'BEGIN{printf "%.3f", 100*d/hz/s}'; }
    row "idle CPU, panel shown, $idle s (% of a core)" "$(pct $((p1 - p0)))" % lt 0.05 "$(pct $((f1 - f0)))"
  fi
  stop $pid
  stop $fpid
done
unset QT_SCALE_FACTOR

# The find window: one keystroke's search, in processor time.
out=$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_find" 2>/dev/null) || rd_fail "bench_find: $out"
k250=$(sed -n 's/^one keystroke over 250 phrases: median \([0-9.]*\) ms.*/\1/p' <<<"$out")
k25k=$(sed -n 's/^one keystroke over 25000 phrases: median \([0-9.]*\) ms.*/\1/p' <<<"$out")
[ -n "$k250" ] && [ -n "$k25k" ] || rd_fail "bench_find printed no keystroke figures: $out"
row "find window, one keystroke over 250 phrases (ms)" "$k250" ms lt 0.1
row "find window, one keystroke over 25,000 phrases (ms)" "$k25k" ms lt 5

# The crosshair following the pointer on this display.
# (It ends with status 1 when over these targets itself; the table says which.)
out=$(RD_TEST_DISPLAY=$DISPLAY "$build/bench/bench_autotalk" 2>/dev/null) || [ $? -eq 1 ] ||
  rd_fail "bench_autotalk: $out"
cross() { sed -n "s/^$1 *\\([0-9.]*\\) % of one core.*/\\1/p" <<<"$out"; }
rest=$(cross "following, pointer at rest")
m125=$(cross "following, 1000 px\\/s, mouse at 125 Hz")
m1000=$(cross "following, 1000 px\\/s, mouse at 1000 Hz")
# Its floor: a bare Qt window kept on the pointer at the same 10 ms step.
f125=$(cross "bare window following, mouse at 125 Hz")
f1000=$(cross "bare window following, mouse at 1000 Hz")
[ -n "$rest" ] && [ -n "$m125" ] && [ -n "$m1000" ] && [ -n "$f125" ] && [ -n "$f1000" ] ||
  rd_fail "bench_autotalk printed no crosshair figures: $out"
row "crosshair, pointer at rest (% of a core)" "$rest" % lt 0.3
row "crosshair, pointer moving, 125 Hz mouse (% of a core)" "$m125" % lt 1 "$f125"
row "crosshair, pointer moving, 1000 Hz mouse (% of a core)" "$m1000" % lt 1 "$f1000"

# No ICU: none of the program's own libraries, and none loaded but what Qt
# itself brings (Debian's Qt Core needs ICU; the floor maps it as well).
own=$(readelf -d "$replydeck" | grep NEEDED | grep -ci icu || true)
extra=$(comm -23 <(ldd "$replydeck" | awk '/icu/{print $1}' | sort) \
                 <(ldd "$floor" | awk '/icu/{print $1}' | sort) | wc -l)
row "ICU libraries the program links itself" "$own" "" le 0
row "ICU libraries loaded beyond the floor's (Qt's)" "$extra" "" le 0

echo "targets missed: $missed" | tee -a "$table"
[ "$missed" -eq 0 ]
