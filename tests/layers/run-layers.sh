#!/usr/bin/env bash
# The layer check, and the check of the check: the tree as it is must pass, and each trial
# change below, made to a copy of the tree, must be rejected with the words that name its
# fault. Ends with one line "layers: N passed, N failed".
#   tests/layers/run-layers.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
check="$root/scripts/check-layers"
passed=0
failed=0

work=$(mktemp -d /tmp/orv-layers.XXXXXX)
trap 'rm -rf "$work"' EXIT

if out=$("$check" "$root" 2>&1); then
  echo "$out"; passed=$((passed + 1))
else
  echo "$out"; echo "FAILED: the tree breaks its own layers"; failed=$((failed + 1))
fi

# Each trial: its name, a file of the copy, the line added to it (a new file when it is not
# there yet), and what the check must say.
trials=(
  "an upward include|platform/rtl/FileStream.cpp|#include \"arcview/Arcview.h\"|platform/rtl may not include arcview .*points up"
  "the dialog on the run again|arcview/Handlers.cpp|#include \"plugin/Run.h\"|include one another: .*(arcview -> plugin|plugin -> arcview)"
  "the format on the table|shapefile/IndexPlan.cpp|#include \"dbf/DBF.h\"|shapefile may not include dbf .*points across"
  "across, between siblings|dbf/DBF.cpp|#include \"floatedit/FloatEdit.h\"|dbf may not include floatedit .*points across"
  "the recording host on the plug-in|host/Svg.cpp|#include \"plugin/Run.h\"|host may not include plugin"
  "up by a relative path|dbf/DBF.h|#include \"../arcview/Arcview.h\"|dbf/DBF.h:[0-9]+: dbf may not include arcview"
  "up in angle brackets|hostapi/HostGuard.h|#include <platform/ui/Form.h>|hostapi may not include platform/ui"
  "product code on a test helper|plugin/WinReg.cpp|#include \"tests/TrialHelper.h\"|plugin may not include tests"
  "a folder the table does not know|trial/Trial.cpp|#include \"platform/rtl/Exceptions.h\"|trial/Trial.cpp: in no unit"
)

# A fresh copy of the tree in $copy, with the helper header the trials include.
fresh_copy() {
  copy="$work/tree"
  rm -rf "$copy"; mkdir -p "$copy"
  tar -C "$root" --exclude=./build --exclude=./.git --exclude=./out -cf - . | tar -C "$copy" -xf -
  printf '#pragma once\n' >"$copy/tests/TrialHelper.h"
}
# The check of the copy must fail, with words that match /$2/; $1 names the trial, $3 the change.
expect_rejected() {
  local name=$1 expect=$2 what=$3 out
  if out=$("$check" "$copy" 2>&1); then
    echo "FAILED: $name: the check passed $what"; failed=$((failed + 1))
  elif ! grep -qE "$expect" <<<"$out"; then
    echo "FAILED: $name: the check failed, but not with /$expect/:"; echo "$out"
    failed=$((failed + 1))
  else
    echo "ok: $name: $(grep -E "$expect" <<<"$out" | head -1)"; passed=$((passed + 1))
  fi
}

for t in "${trials[@]}"; do
  IFS='|' read -r name file line expect <<<"$t"
  fresh_copy
  mkdir -p "$(dirname "$copy/$file")"
  printf '%s\n' "$line" >>"$copy/$file"
  expect_rejected "$name" "$expect" "$file with $line"
done

# The arrows are those of ARCHITECTURE.md's table: one taken out of it there rejects the
# includes that followed it.
fresh_copy
sed -i 's/^\(| `arcview` | `orv_arcview` | [^|]*`floatedit`\) `dbf` |/\1 |/' "$copy/ARCHITECTURE.md"
expect_rejected "an arrow taken from ARCHITECTURE.md" "arcview may not include dbf .*points across" \
  "ARCHITECTURE.md without the arrow from arcview to dbf"

echo "layers: $passed passed, $failed failed"
[ "$failed" = 0 ]
