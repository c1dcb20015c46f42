#!/usr/bin/env bash
# The configure step's include check (cmake/Subsystem.cmake) catches a header
# of a subsystem a folder does not list, however the include is spelt, and
# leaves the system's headers alone; its layers refuse a subsystem that uses
# one of its own layer or above (with the program's own layers too), and one
# that stands in no layer.
# Usage: include_check.sh CMAKE SOURCE_ROOT
set -euo pipefail
cmake=$1 root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/a" "$tmp/src/b" "$tmp/src/c" "$tmp/src/store" "$tmp/src/panel" "$tmp/src/editor"
echo '#pragma once' >"$tmp/src/b/x.h"
cat >"$tmp/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(check NONE)
if(LAYERS STREQUAL "program")
  unset(RD_LAYERS)
else()
  set(RD_LAYERS \${LAYERS})
endif()
include($root/cmake/Subsystem.cmake)
rd_check_includes(\${NAME} SOURCES \${CMAKE_SOURCE_DIR}/\${NAME}/a.cpp USES \${USES})
CMAKE

# check INCLUDE USES EXPECTED(pass|fail|upward|nolayer) [NAME] [LAYERS]
# LAYERS: ";"-separated, lowest first, spaces between a layer's members;
# "program" for the program's own layers. By default b is below a.
check() {
  local name=${4:-a} layers=${5:-"b c;a"}
  printf '%s\nint main() { return 0; }\n' "$1" >"$tmp/src/$name/a.cpp"
  rm -rf "$tmp/build"
  local status=0
  "$cmake" -S "$tmp/src" -B "$tmp/build" -DUSES="$2" -DNAME="$name" -DLAYERS="$layers" \
    >"$tmp/out" 2>&1 || status=$?
  if [ "$3" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL: '$1' in $name/ (USES '$2') was refused:"; cat "$tmp/out"; exit 1
  fi
  if [ "$3" != pass ] && [ $status -eq 0 ]; then
    echo "FAIL: '$1' in $name/ (USES '$2', layers '$layers') passed the check"; exit 1
  fi
  local expected
  case $3 in
    fail) expected="$name/a.cpp: $1" ;;
    upward) expected="$name/ uses subsystems that are not in a lower layer: $2" ;;
    nolayer) expected="stands in no layer" ;;
    *) return 0 ;;
  esac
  grep -qF "$expected" "$tmp/out" || { echo "FAIL: the refusal does not say '$expected':"; cat "$tmp/out"; exit 1; }
}

check '#include "b/x.h"' '' fail
check '#include <b/x.h>' '' fail
check '#  include   <b/x.h>' '' fail
check '#include "b/x.h"' 'b' pass
check '#include <b/x.h>' 'b' pass
check '#include "a/own.h"' '' pass
check '#include <sys/stat.h>' '' pass
check '#include <QtCore/QString>' '' pass
# Layers: an include that runs back up, or across one layer, is refused
# even when USES lists it.
check '#include "b/x.h"' 'b' upward a 'a;b'
check '#include "b/x.h"' 'b' upward a 'a b'
check '#include "b/x.h"' 'b' upward c
check '#include "b/x.h"' 'b' nolayer a 'b'
# The program's own layers: the data folder never reaches up to a window,
# and one window never includes another.
check '#include "panel/bl.h"' 'panel' upward store program
check '#include <panel/bl.h>' '' fail store program
check '#include "editor/ed.h"' 'editor' upward panel program
check '#include "store/store.h"' 'store' pass panel program
echo "PASS: include check"
