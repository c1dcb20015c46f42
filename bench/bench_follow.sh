#!/usr/bin/env bash
# Following the chat window: what finding it again costs at send time with 30
# and with 100 other windows open (the window list read and both points
# computed), and how often the points land on the stand-in chat program's input
# box and send button after random moves and resizes, computed from the window
# against the recorded points. RD_BENCH_MOVES moves (default 60).
. "$(dirname "$0")/../tests/desktop/lib.sh"
rd_ensure_display
probe=$(rd_bin followprobe)
moves=${RD_BENCH_MOVES:-60}

for n in 30 100; do
  line=$("$probe" lookup "$n" 200) || rd_fail "lookup with $n windows"
  echo "finding the chat window again, $line"
done
line=$("$probe" hits "$moves" "$(rd_bin chatpeer)") || rd_fail "hit rate"
echo "after random moves and resizes of the stand-in chat program: $line"
