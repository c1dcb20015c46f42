#!/usr/bin/env bash
# A data file that is a FIFO (a probe found start-up blocked in open() for
# ever, holding the one-copy lock): the start ends in a clear message within
# 5 s, the program exits with status 1, and the lock is free for the next
# start.
. "$(dirname "$0")/lib.sh"
rd_ensure_display

export XDG_DATA_HOME="$RD_TMP/data"
data="$XDG_DATA_HOME/Replydeck"
replydeck=$(rd_bin replydeck)
mkdir -p "$data"
mkfifo "$data/Data2.dat"

started=$SECONDS
rd_start "$RD_TMP/fifo.out" "$replydeck"
app=$RD_LAST_PID
rd_expect_line "$RD_TMP/fifo.out.err" "Data2\.dat.*not a regular file" "message naming the FIFO" 5
box=$(rd_wait_dialog "$app" 5)
((SECONDS - started <= 5)) || rd_fail "the message came after $((SECONDS - started)) s"
kill -0 "$app" 2>/dev/null || rd_fail "the program ended before the message was read"

rd_answer_dialog "$box" Return
for _ in $(seq 60); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && rd_fail "the program still runs after the message was closed"
wait "$app" && status=0 || status=$?
rd_assert_eq 1 "$status" "exit status after the refused FIFO"
[ -p "$data/Data2.dat" ] || rd_fail "the FIFO was replaced"

# The lock went with the program: the next start opens the panel, not the
# second-copy notice.
rm "$data/Data2.dat"
rd_start "$RD_TMP/next.out" "$replydeck"
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" panel
for w in $(xdotool search --onlyvisible --pid "$RD_LAST_PID" 2>/dev/null || true); do
  xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | grep -q '"zStop"' && rd_viewable "$w" &&
    rd_fail "the next start shows the second-copy notice: the lock was not freed"
done
echo "PASS"
