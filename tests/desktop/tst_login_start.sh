#!/usr/bin/env bash
# Started at login (--at-login, as the autostart entry does) while a copy
# runs: it ends at once, without the second-copy notice. Without a running
# copy it starts the panel as usual.
. "$(dirname "$0")/lib.sh"
rd_ensure_display
export XDG_DATA_HOME="$RD_TMP/data" XDG_CONFIG_HOME="$RD_TMP/config"
replydeck=$(rd_bin replydeck)

rd_start "$RD_TMP/first.out" "$replydeck" --at-login
panel=$(rd_wait_window --role "^bl$" 10)
rd_wait_viewable "$panel" "panel of a login start"

rd_start "$RD_TMP/login.out" "$replydeck" --at-login
login=$RD_LAST_PID
for _ in $(seq 100); do kill -0 "$login" 2>/dev/null || break; sleep 0.05; done
kill -0 "$login" 2>/dev/null && rd_fail "a login start beside a running copy did not end"
wait "$login" && status=0 || status=$?
rd_assert_eq 0 "$status" "exit status of the login start"
# Whether the notice window was ever mapped: none of that process is left,
# and none of the running copy's windows is the notice.
for w in $(xdotool search --onlyvisible --name "^Replydeck$" 2>/dev/null || true); do
  role=$(xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null || true)
  [[ "$role" == *'"zStop"'* ]] && rd_fail "the second-copy notice is shown"
done
[ -s "$RD_TMP/login.out.err" ] && rd_fail "login start printed: $(cat "$RD_TMP/login.out.err")"

# Started by hand, a second copy still shows its notice.
rd_start "$RD_TMP/second.out" "$replydeck"
notice=$(rd_wait_window --role "^zStop$" 10)
rd_wait_viewable "$notice" "second-copy notice"
echo "login start: quiet beside a running copy, notice for a start by hand"
