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
cd "$here/build" && ctest --no-tests=error -L bench -V --timeout 600 2>&1 |
  grep -vE 'QWARN|This plugin does not support|XDG_RUNTIME_DIR'
