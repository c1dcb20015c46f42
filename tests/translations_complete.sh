#!/usr/bin/env bash
# Every text the program shows has its Chinese translation, and the .ts file
# holds no text the sources no longer have.
# Usage: translations_complete.sh LUPDATE SOURCE_ROOT TS_FILE DIR...
set -euo pipefail
lupdate=$1 root=$2 ts=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$ts" "$tmp/current.ts"
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h -I "$root" "$@" \
  -ts "$tmp/current.ts" >/dev/null
status=0
if grep -q 'type="unfinished"' "$tmp/current.ts"; then
  echo "Texts without a Chinese translation (cmake --build build --target update_translations, then translate them in ${ts#"$root"/}):"
  grep -B1 'type="unfinished"' "$tmp/current.ts" | grep '<source>' | sed 's/^ */  /'
  status=1
fi
if ! diff -u "$ts" "$tmp/current.ts" >"$tmp/diff"; then
  echo "${ts#"$root"/} differs from the sources (run the update_translations target):"
  cat "$tmp/diff"
  status=1
fi
exit $status
