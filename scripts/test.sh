#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite: the headless and
# real-desktop tests on a private Xvfb + openbox, then the unit tests again in
# an ASan/UBSan build. Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
werror=OFF
[ -n "${CI:-}" ] && werror=ON
"$here/scripts/setup.sh" "$here/build" -DRD_WERROR=$werror

# The code is laid out as .clang-format says; a drifted file names itself.
(cd "$here" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)

. "$here/scripts/xsession.sh"
trap stop_private_display EXIT
start_private_display
export RD_TEST_DISPLAY=$DISPLAY
(cd "$here/build" && ctest --no-tests=error --output-on-failure -LE bench -j2)

"$here/scripts/setup.sh" "$here/build-asan" -DRD_WERROR=$werror -DRD_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug
(cd "$here/build-asan" && ASAN_OPTIONS=detect_leaks=0 \
  ctest --no-tests=error --output-on-failure -L unit -j2)
# The file readers under libFuzzer, about a minute each (scripts/fuzz.sh
# runs them for longer).
RD_BUILD_TARGETS=fuzzers "$here/scripts/setup.sh" "$here/build-fuzz" -DRD_WERROR=$werror \
  -DRD_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
(cd "$here/build-fuzz" && ctest --no-tests=error --output-on-failure -L fuzz -j2)
# The Windows build under Wine, on a display of its own.
stop_private_display
"$here/scripts/test-windows.sh" "$here/build"
echo "All tests passed."
