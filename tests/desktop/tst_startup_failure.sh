#!/usr/bin/env bash
# A start-up failure on a real display: the message box and one line on
# stderr, both in the user's language (Chinese for zh_CN, English for C), naming
# the path and the system's reason; closing the box ends the run with status 1.
. "$(dirname "$0")/lib.sh"
rd_ensure_display
replydeck=$(rd_bin replydeck)

# The data folder would have to live below a plain file.
: >"$RD_TMP/blocker"
reason=$(python3 -c 'import errno, os; print(os.strerror(errno.ENOTDIR))' 2>/dev/null || echo "Not a directory")

fail_in() {
  local lang=$1 expected=$2 out="$RD_TMP/$1.out" pid box status line
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" XDG_DATA_HOME="$RD_TMP/blocker" \
    XDG_CONFIG_HOME="$RD_TMP/config" "$replydeck" >"$out" 2>"$out.err" &
  pid=$!
  rd_track "$pid"
  rd_expect_line "$out.err" "Replydeck" "the failure on stderr ($lang)" 15
  line=$(grep -F "Replydeck" "$out.err")
  [[ "$line" == "$expected"* ]] || rd_fail "stderr ($lang): expected '$expected...', got '$line'"
  rd_assert_eq 1 "$(grep -c . "$out.err")" "lines on stderr ($lang)"
  # The box is the one window the failed run shows.
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || rd_fail "no message box ($lang)"
  rd_assert_eq "Replydeck" "$(xdotool getwindowname "$box")" "title of the box ($lang)"
  xdotool windowactivate --sync "$box" key Return
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && rd_fail "still running after the box was closed ($lang)"
  wait "$pid" && status=0 || status=$?
  rd_assert_eq 1 "$status" "exit status ($lang)"
}

fail_in zh_CN.UTF-8 "Replydeck 无法创建文件夹“$RD_TMP/blocker/”："
fail_in C "Replydeck cannot create the folder \"$RD_TMP/blocker/\": $reason."
echo "start-up failure: Chinese and English, box and stderr"
