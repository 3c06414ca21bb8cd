#!/usr/bin/env bash
# Files as users have them, through both hosts and the real open dialog under Wine: names in
# any language (folders and the file itself), a read-only mount, and a user who may not write
# the files (natively, and under Wine with the read-only attribute). Each case picks a column
# and a value and imports; its call log must be the one that the plain sample gives.
#   tests/e2e/run-files.sh NATIVE_BUILD WIN32_BUILD
# Needs a display; without one it runs itself under Xvfb. The mount and the other user need
# root; without it those cases say so and are skipped.
set -uo pipefail
source "$(dirname "$0")/hosts.sh" files "$@"

work=$(mktemp -d /tmp/orv-files.XXXXXX)
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted"
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"  # the other user must reach the sample
sample="$work/sample"
"$native/tools/make-sample" "$sample" >/dev/null

winpath() { "$wine_run" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
win_dll=$(winpath "$dll")

passed=0 failed=0 skipped=0
fail() { echo "files: $name: FAILED: $*"; failed=$((failed + 1)); }
skip() { echo "files: $name: skipped: $*"; skipped=$((skipped + 1)); }

# The script for a roads data set at PATH: the path must show as chosen, the columns and the
# values must be listed, the import must complete.
script_for() {
  cat <<EOF
choose $1
expect SHPSourceEdit $1
expect ShapeTypeEdit Arc
column CLASS
value highway
import
expect ImportCountEdit Completed
exit
EOF
}

# run_host native|win NAME PATH [RUNNER...]: runs that host on the script for PATH (a path
# of the host's own kind), leaving NAME.log without the raw record bytes.
run_host() {
  local kind=$1 out=$work/$2 path=$3; shift 3
  script_for "$path" >"$out.script"
  rm -f "$out.log"
  if [ "$kind" = native ]; then
    "$@" "$shpimport" --script "$out.script" --log "$out.log" >"$out.out" 2>"$out.err"
  else
    timeout 90 "$wine_run" "$host" --plugin "$win_dll" --script "$(winpath "$out.script")" \
      --log "$(winpath "$out.log")" >"$out.out" 2>"$out.err"
  fi
  local rc=$?
  sed -Ei 's/,"record":"[0-9a-f]*"//' "$out.log" 2>/dev/null
  return $rc
}

# check TAG: the logs TAG-native.log and TAG-win.log, where present, must be the reference's.
check() {
  local which
  for which in native win; do
    local log="$work/$1-$which.log"
    [ -f "$log" ] || continue
    if ! diff -u "$work/reference.log" "$log" >"$work/$1-$which.diff"; then
      fail "$which call log differs from the plain sample's"
      head -20 "$work/$1-$which.diff" | cut -c1-200 | sed 's/^/    /'
      return
    fi
  done
  echo "files: $name: ok"
  passed=$((passed + 1))
}

name=reference
if ! run_host native reference "$sample/roads.shp" || ! grep -q '"entry":"AddLine"' "$work/reference.log"; then
  fail "the plain sample does not import"; cat "$work/reference.err"
  echo "files: $passed passed, $failed failed"; exit 1
fi

# The same data set under names outside ASCII and outside the ANSI code page.
copy_roads() {  # copy_roads FOLDER STEM
  mkdir -p "$1"
  local extension
  for extension in shp shx dbf; do cp "$sample/roads.$extension" "$1/$2.$extension"; done
}
copy_roads "$work/東京" roads
copy_roads "$work/Zürich" roads
copy_roads "$work/names" "güterbahn_東"
n=0
for path in "$work/東京/roads.shp" "$work/Zürich/roads.shp" "$work/names/güterbahn_東.shp"; do
  name=$(basename "$(dirname "$path")")/$(basename "$path"); n=$((n + 1))
  run_host native "name$n-native" "$path"
  rc=$?; [ $rc = 0 ] || { fail "shpimport exit $rc"; continue; }
  run_host win "name$n-win" "$(winpath "$path")"
  rc=$?; [ $rc = 0 ] || { fail "orvane-host exit $rc"; grep -v 'Read access' "$work/name$n-win.err" | tail -5; continue; }
  check "name$n"
done

# A read-only mount whose table's header states no record length: nothing can be written,
# the table opens for reading only, and the import is whole.
name=read-only-mount
copy_roads "$work/media" roads
"$native/tests/e2e/break-file" "$work/media/roads.dbf" record-length 0
mkdir -p "$work/ro"
if [ "$(id -u)" != 0 ] || ! mount --bind -o ro "$work/media" "$work/ro" 2>"$work/mount.err"; then
  skip "no read-only mount here ($(cat "$work/mount.err" 2>/dev/null)$([ "$(id -u)" = 0 ] || echo 'not root'))"
else
  mounted="$work/ro"
  before=$(md5sum <"$work/ro/roads.dbf")
  if ! touch "$work/ro/roads.dbf" 2>/dev/null && run_host native ro-native "$work/ro/roads.shp" &&
     run_host win ro-win "$(winpath "$work/ro/roads.shp")"; then
    if [ "$(md5sum <"$work/ro/roads.dbf")" != "$before" ]; then fail "the table changed"; else check ro; fi
  else
    fail "a host failed on the mount"; tail -5 "$work/ro-win.err" "$work/ro-native.err" 2>/dev/null
  fi
  umount "$work/ro" && mounted=""
fi

# Natively, a user who may read but not write the files (root owns them), as with data that a
# package installed.
name=other-user
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  skip "needs root and setpriv"
else
  chmod 777 "$work"  # for the user's call log
  run_host native other-native "$sample/roads.shp" setpriv --reuid=65534 --regid=65534 --clear-groups
  rc=$?
  if [ $rc = 0 ]; then check other; else fail "shpimport as nobody: exit $rc"; tail -5 "$work/other-native.err"; fi
  chmod 755 "$work"
fi

# Under Wine as that user, with a prefix of its own: the read-only attribute (which Wine keeps
# as the Unix write permission, and which therefore does not bind root) and the other
# programs' handles on the files, through the table tests of the win32 build.
name=wine-other-user
tests="$win32/tests/arcview/test_arcview_shared_files.exe"
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null || [ ! -f "$tests" ]; then
  skip "needs root, setpriv and $tests"
else
  home="$work/wine-user"
  mkdir -p "$home" && chown 65534:65534 "$home"
  as_user() {
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin HOME="$home" \
      WINEPREFIX="$home/prefix" WINEARCH=win32 WINEDEBUG=-all LC_ALL="$LC_ALL" DISPLAY="$DISPLAY" \
      WINEDLLOVERRIDES="$WINEDLLOVERRIDES" "$@" </dev/null
  }
  as_user wineboot -i >"$work/wine-user.boot" 2>&1
  as_user timeout 120 wine "$tests" >"$work/wine-user.out" 2>&1
  rc=$?
  as_user wineserver -k >/dev/null 2>&1
  if [ $rc != 0 ] || ! grep -q '^\[  PASSED  \]' "$work/wine-user.out"; then
    fail "the table tests failed as nobody (exit $rc)"; grep -E 'Failure|FAILED' "$work/wine-user.out" | head -10
  elif grep -q 'SKIPPED' "$work/wine-user.out"; then
    fail "a case was skipped: $(grep -A1 'Skipped' "$work/wine-user.out" | tail -1)"
  else
    echo "files: $name: ok"; passed=$((passed + 1))
  fi
fi

echo "files: $passed passed, $failed failed, $skipped skipped"
[ "$failed" = 0 ]
