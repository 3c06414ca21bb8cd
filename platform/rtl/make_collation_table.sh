#!/usr/bin/env bash
# Writes CollationTable.cpp beside this script: builds make-collation-table (win32 preset),
# runs it under Wine with the project's prefix under en_GB and under de_DE, and keeps the
# table only when both locales give the same one. Run: platform/rtl/make_collation_table.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target make-collation-table >/dev/null
program="$root/build/win32/platform/rtl/make-collation-table.exe"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for locale in en_GB de_DE; do
  LC_ALL=$locale.UTF-8 "$root/scripts/wine-run" "$program" | tr -d '\r' >"$out/$locale.cpp"
done
if ! cmp -s "$out/en_GB.cpp" "$out/de_DE.cpp"; then
  diff "$out/en_GB.cpp" "$out/de_DE.cpp" | head -20 >&2
  echo "make_collation_table.sh: en_GB and de_DE order code page 1252 differently" >&2
  exit 1
fi
cp "$out/en_GB.cpp" "$here/CollationTable.cpp"
echo "make_collation_table.sh: wrote $here/CollationTable.cpp"
