#!/usr/bin/env bash
# The configure step's include check (cmake/Subsystem.cmake) catches a header
# of a subsystem a folder does not list, however the include is spelt, and
# leaves the system's headers alone.
# Usage: include_check.sh CMAKE SOURCE_ROOT
set -euo pipefail
cmake=$1 root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/a" "$tmp/src/b"
echo '#pragma once' >"$tmp/src/b/x.h"
cat >"$tmp/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(check NONE)
include($root/cmake/Subsystem.cmake)
rd_check_includes(a SOURCES \${CMAKE_SOURCE_DIR}/a/a.cpp USES \${USES})
CMAKE

# check INCLUDE USES EXPECTED(pass|fail)
check() {
  printf '%s\nint main() { return 0; }\n' "$1" >"$tmp/src/a/a.cpp"
  rm -rf "$tmp/build"
  local status=0
  "$cmake" -S "$tmp/src" -B "$tmp/build" -DUSES="$2" >"$tmp/out" 2>&1 || status=$?
  if [ "$3" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL: '$1' (USES '$2') was refused:"; cat "$tmp/out"; exit 1
  fi
  if [ "$3" = fail ]; then
    if [ $status -eq 0 ]; then echo "FAIL: '$1' (USES '$2') passed the check"; exit 1; fi
    grep -q "a/a.cpp: $1" "$tmp/out" || { echo "FAIL: the refusal does not name the line:"; cat "$tmp/out"; exit 1; }
  fi
}

check '#include "b/x.h"' '' fail
check '#include <b/x.h>' '' fail
check '#  include   <b/x.h>' '' fail
check '#include "b/x.h"' 'b' pass
check '#include <b/x.h>' 'b' pass
check '#include "a/own.h"' '' pass
check '#include <sys/stat.h>' '' pass
check '#include <QtCore/QString>' '' pass
echo "PASS: include check"
