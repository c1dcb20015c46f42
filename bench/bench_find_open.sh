#!/usr/bin/env bash
# Opening the find window on a real X server: from the hotkey (Ctrl+Alt+Space
# through XTest) to the window mapped. The first opening creates the window;
# RD_BENCH_RUNS later openings (default 20) show it again.
. "$(dirname "$0")/../tests/desktop/lib.sh"
rd_ensure_display
export XDG_DATA_HOME="$RD_TMP/data"
export XDG_CONFIG_HOME="$RD_TMP/config"
runs=${RD_BENCH_RUNS:-20}

rd_start_chatpeer 100,300
rd_start "$RD_TMP/replydeck.out" "$(rd_bin replydeck)"
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" panel
sleep 1 # the pinyin worker has long finished

probe=$(rd_bin hotkeyprobe)
out=$("$probe" first) || rd_fail "hotkeyprobe first: $out"
first=$(sed -n 's/^OPEN //p' <<<"$out")
find=$(rd_wait_window --role "^search$" 5)
rd_wait_viewable "$find" "find window"
sleep 0.2
xdotool key Escape
sleep 0.3

out=$("$probe" "$find" "$runs") || rd_fail "hotkeyprobe: $out"
median=$(sed -n 's/^MEDIAN //p' <<<"$out")
echo "find window, hotkey to mapped: first opening ${first} ms, later openings median" \
  "${median} ms over $runs"
