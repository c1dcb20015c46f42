#!/usr/bin/env bash
# Runs one QtTest program of the Windows build under Wine and prints its log
# (ctest runs each unit test through this; tests/windows/unit.sh sets up the
# Wine prefix). Without a console QtTest writes its log with
# OutputDebugString, which Wine does not show: the log goes to a file instead,
# printed here even when the program crashed half-way.
# Usage: tests/windows/wine-test.sh TEST.exe [QtTest arguments...]
set -uo pipefail
exe=${1:?test program}
shift
: "${WINEPREFIX:?run through tests/windows/unit.sh}"
log=$(mktemp --suffix=.txt)
err=$(mktemp)
trap 'rm -f "$log" "$err"' EXIT
# Into files, not ctest's pipes: a process Wine starts on the way (a service,
# a console host) lives on with the server and would keep them open, and ctest
# would wait for them until the test's time ran out.
wine "$exe" -o "$(winepath -w "$log"),txt" "$@" </dev/null >/dev/null 2>"$err"
status=$?
cat "$log"
# Debian's wine wrapper reminds of the missing 32-bit Wine on every start.
grep -v -E 'wine32 is missing|multiarch needs|dpkg --add-architecture|apt-get install wine32' \
  "$err" >&2
exit "$status"
