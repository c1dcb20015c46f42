#!/usr/bin/env bash
# Runs the libFuzzer harnesses of the file readers for longer than the test
# command does. Usage: scripts/fuzz.sh [seconds-per-harness] [harness...]
# (default 600 s each, every harness). New inputs collect in
# build-fuzz/tests/fuzz/corpus/<name>/, crashes in build-fuzz/tests/fuzz/crash-*;
# a crash found becomes a regular unit test, and its input a seed in
# tests/fuzz/corpus/<name>/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
RD_BUILD_TARGETS=fuzzers "$here/scripts/setup.sh" "$here/build-fuzz" -DRD_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
out=$here/build-fuzz/tests/fuzz
names=("$@")
if ((${#names[@]} == 0)); then
  for src in "$here"/tests/fuzz/fuzz_*.cpp; do
    names+=("$(basename "$src" .cpp | sed 's/^fuzz_//')")
  done
fi
status=0
for name in "${names[@]}"; do
  mkdir -p "$out/corpus/$name"
  echo "== fuzz_$name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$out/fuzz_$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/crash-$name-" "$out/corpus/$name" "$here/tests/fuzz/corpus/$name" ||
    status=1
done
exit $status
