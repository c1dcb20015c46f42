#!/usr/bin/env bash
# Sets everything up and runs the benchmarks on a private Xvfb + openbox,
# printing their figures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
. "$here/scripts/xsession.sh"
trap stop_private_display EXIT
start_private_display
export RD_TEST_DISPLAY=$DISPLAY
# bench_targets exits non-zero when a figure misses its target; its table is
# printed again last, where it is seen.
rm -f "$here/build/bench-targets.txt"
status=0
(cd "$here/build" && ctest --no-tests=error -L bench -V --timeout 900 2>&1 |
  grep -vE 'QWARN|This plugin does not support|XDG_RUNTIME_DIR') || status=$?
if [ -f "$here/build/bench-targets.txt" ]; then
  echo
  echo "Figures against their targets, beside the floor (a bare shaped Qt window):"
  cat "$here/build/bench-targets.txt"
fi
exit "$status"
