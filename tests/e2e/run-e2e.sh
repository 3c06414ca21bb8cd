#!/usr/bin/env bash
# End to end: every case script runs twice, through orvane-host.exe with the real DLL under
# Wine (real windows, the common open dialog, message boxes) and through shpimport on the
# headless toolkit; the two call logs must agree line for line once the raw record bytes are
# dropped and the sample folder is written the same way.
#   tests/e2e/run-e2e.sh NATIVE_BUILD WIN32_BUILD
# Needs a display; without one it runs itself under Xvfb.
set -uo pipefail
source "$(dirname "$0")/hosts.sh" e2e "$@"

work=$(mktemp -d /tmp/orv-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
sample="$work/sample"
"$native/tools/make-sample" "$sample" >/dev/null
"$native/tests/e2e/make-places" "$sample" || { echo "e2e: make-places failed"; echo "e2e: 0 passed, 1 failed"; exit 1; }
break_file="$native/tests/e2e/break-file"
# A good file with its file code in the wrong byte order, and a main file without a table.
cp "$sample/towns.shp" "$sample/bad.shp"; cp "$sample/towns.dbf" "$sample/bad.dbf"
"$break_file" "$sample/bad.shp" file-code-swapped
cp "$sample/roads.shp" "$sample/lonely.shp"
# A main file cut inside its header, and a table whose first date ("yyyymmdd") has month 13.
cp "$sample/towns.shp" "$sample/short.shp"; "$break_file" "$sample/short.shp" cut 60
cp "$sample/towns.shp" "$sample/baddate.shp"; cp "$sample/towns.dbf" "$sample/baddate.dbf"
"$break_file" "$sample/baddate.dbf" cell 0 FOUNDED 4 13

winpath() { "$wine_run" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
win_sample=$(winpath "$sample")
win_dll=$(winpath "$dll")
# The sample folder as it appears inside the JSON of each log.
json_win_sample=${win_sample//\\/\\\\}
sed_win_sample=$(printf '%s' "$json_win_sample\\\\" | sed 's/[][\.*^$|]/\\&/g')

# The key is made again by the runs below.
"$wine_run" reg delete 'HKCU\software\Quillmark' /f >/dev/null 2>&1

passed=0 failed=0
fail() { echo "e2e: $name: FAILED: $*"; failed=$((failed + 1)); }
# Every message box of a log is also on that host's standard error, in the same order.
boxes_agree() {
  diff <(grep '"entry":"MessageBox"' "$1" | sed -E 's/.*"text":"(.*)"}\r?$/\1/') \
       <(tr -d '\r' <"$2" | sed -n 's/^MessageBox  //p') >/dev/null
}

for case_file in "$here"/cases/*.script; do
  name=$(basename "$case_file" .script)
  dir="$work/$name"; mkdir -p "$dir"
  header=$(sed -n '1s/^#! *//p' "$case_file")
  # The header: host options, "exit=N" for the exit code both must give, and "file=NAME" to
  # run without a script on that sample file (choose it, import everything, exit).
  want_exit=0; options=(); file=""
  for word in $header; do
    case "$word" in
      exit=*) want_exit=${word#exit=} ;;
      file=*) file=${word#file=} ;;
      *) options+=("$word") ;;
    esac
  done
  sed "s|@SAMPLE@/|$sample/|g" "$case_file" >"$dir/native.script"
  sed "s|@SAMPLE@/|${win_sample//\\/\\\\}\\\\|g" "$case_file" >"$dir/win.script"
  if [ -n "$file" ]; then
    native_what=("$sample/$file"); win_what=("$win_sample\\$file")
  else
    native_what=(--script native.script); win_what=(--script win.script)
  fi

  (cd "$dir" && "$shpimport" "${options[@]}" "${native_what[@]}" --log native.log >native.out 2>native.err)
  native_rc=$?
  (cd "$dir" && timeout 60 "$wine_run" "$host" --plugin "$win_dll" "${options[@]}" "${win_what[@]}" \
     --log win.log >win.out 2>win.err)
  win_rc=$?

  sed -E 's/,"record":"[0-9a-f]*"//' "$dir/win.log" 2>/dev/null | sed "s|$sed_win_sample|$sample/|g" \
    >"$dir/win.norm"
  if [ "$native_rc" != "$want_exit" ] || [ "$win_rc" != "$want_exit" ]; then
    fail "exit codes shpimport $native_rc, orvane-host $win_rc, expected $want_exit"
    sed 's/^/    /' "$dir/native.err" "$dir/win.err" | grep -v 'Read access denied' | tail -5
  elif ! diff -u "$dir/native.log" "$dir/win.norm" >"$dir/diff"; then
    fail "the call logs differ"
    head -30 "$dir/diff" | cut -c1-200 | sed 's/^/    /'
  elif grep -Eq '"entry":"Add(Point|Line|Polygon)"' "$dir/win.log" &&
       ! grep -E '"entry":"Add(Point|Line|Polygon)"' "$dir/win.log" | grep -q '"record":"'; then
    fail "orvane-host.exe logged shapes without their record bytes"
  elif ! boxes_agree "$dir/native.log" "$dir/native.err" || ! boxes_agree "$dir/win.log" "$dir/win.err"; then
    fail "a host's standard error does not list the message boxes of its call log"
  elif grep -q 'moved the current directory' "$dir/win.err"; then
    fail "$(grep 'moved the current directory' "$dir/win.err")"
  else
    echo "e2e: $name: ok ($(grep -c . "$dir/native.log") log lines)"
    passed=$((passed + 1))
  fi
done

# The hostile-files table (tests/hostile): every row through both hosts, its rows dealt to a
# few scripts whose orvane-host.exe processes run side by side (the open dialog's time under
# Wine is spent waiting); a folder of files per host, so that each host's files are checked
# against what was made. Run four times: as the hosts run by default; as a host that unmasks
# floating-point exceptions and checks that every export gives its environment back; as a host
# that calls the exports with every exception masked but whose entries unmask them as they start
# and compute at once, where a flag of the plug-in's left raised would end the entry; and once
# more with shpimport's import decoding through two worker threads in runs of a few records,
# which must give every row's outcome just as the import alone does (orvane-host.exe takes no
# tuning, so its run there is the plain one).
hostile_table="$native/tests/hostile/hostile-table"
native_extra=()
run_hostile() {  # run_hostile NAME [HOST OPTION...]; native_extra: shpimport's alone
  name=$1; shift
  local hdir="$work/$name" g script host_name line
  mkdir -p "$hdir/native" "$hdir/win"
  if [ ! -x "$hostile_table" ]; then fail "$hostile_table is missing"; return; fi
  if ! "$hostile_table" make "$hdir/native" || ! "$hostile_table" make "$hdir/win"; then
    fail "its files cannot be made"; return
  fi
  local win_hdir json_win_hdir sed_win_hdir groups=()
  win_hdir=$(winpath "$hdir/win")
  json_win_hdir=${win_hdir//\\/\\\\}
  sed_win_hdir=$(printf '%s' "$json_win_hdir\\\\" | sed 's/[][\.*^$|]/\\&/g')
  for script in "$hdir"/native/hostile-*.script; do
    g=$(basename "$script" .script); g=${g#hostile-}; groups+=("$g")
    sed "s|@DIR@/|$hdir/native/|g" "$script" >"$hdir/native-$g.script"
    sed "s|@DIR@/|${win_hdir//\\/\\\\}\\\\|g" "$hdir/win/hostile-$g.script" >"$hdir/win-$g.script"
    (cd "$hdir" && "$shpimport" "$@" "${native_extra[@]}" --script "native-$g.script" --log "native-$g.log" >"native-$g.out" 2>"native-$g.err")
    echo $? >"$hdir/native-$g.rc"
    (cd "$hdir" && timeout 300 "$wine_run" "$host" --plugin "$win_dll" "$@" --script "win-$g.script" --log "win-$g.log" \
       >"win-$g.out" 2>"win-$g.err"; echo $? >"win-$g.rc") &
  done
  wait
  for g in "${groups[@]}"; do
    sed "s|$sed_win_hdir|$hdir/native/|g" "$hdir/win-$g.log" >"$hdir/winnorm-$g.log" 2>/dev/null
    for host_name in native win; do
      [ "$(cat "$hdir/$host_name-$g.rc")" = 0 ] ||
        fail "$host_name host, script $g: exit $(cat "$hdir/$host_name-$g.rc"): $(grep -v 'Read access denied' "$hdir/$host_name-$g.err" | tail -1)"
      boxes_agree "$hdir/$host_name-$g.log" "$hdir/$host_name-$g.err" ||
        fail "script $g: the $host_name host's standard error does not list the message boxes of its call log"
    done
  done
  "$hostile_table" check "$hdir/native" "$hdir/native" "$hdir/winnorm" "$hdir/win" >"$hdir/check" 2>&1
  grep -v ': ok$' "$hdir/check" | sed "s/^hostile:/e2e: $name:/"
  line=$(grep -E '^hostile: [0-9]+ passed, [0-9]+ failed' "$hdir/check" | tail -1)
  if [ -z "$line" ]; then fail "no summary from the check"
  else
    passed=$((passed + $(sed -E 's/hostile: ([0-9]+) passed.*/\1/' <<<"$line")))
    failed=$((failed + $(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")))
  fi
}
run_hostile hostile
run_hostile hostile-fpu-traps --fpu-traps
run_hostile hostile-fpu-entries --fpu-entries
native_extra=(--workers 2)
run_hostile hostile-workers
native_extra=()

# Without a script the message boxes still reach the person: on standard error, and in the
# call log when there is one.
name=messages-without-script
dir="$work/$name"; mkdir -p "$dir"
(cd "$dir" && "$shpimport" --layers 0 >plain.out 2>plain.err && "$shpimport" --layers 0 --log calls.log >logged.out 2>logged.err)
e0112='E0112 No terrain layers available for data to be imported into'
if ! grep -qx "MessageBox  $e0112" "$dir/plain.err"; then fail "shpimport --layers 0 did not say E0112"
elif ! grep -q "\"entry\":\"MessageBox\",\"text\":\"$e0112\"" "$dir/calls.log" ||
     ! boxes_agree "$dir/calls.log" "$dir/logged.err"; then fail "E0112 is not in the call log and on standard error"
else echo "e2e: $name: ok"; passed=$((passed + 1)); fi

# The run creates its key under the current user and stores nothing in it.
name=registry-key
parent=$("$wine_run" reg query 'HKCU\software\Quillmark' 2>/dev/null | tr -d '\r')
query=$("$wine_run" reg query 'HKCU\software\Quillmark\Orvane' 2>/dev/null | tr -d '\r')
if ! grep -qi 'Quillmark\\Orvane$' <<<"$parent"; then fail "the key was not created"
elif grep -q 'REG_' <<<"$query"; then fail "the key holds values: $query"
else echo "e2e: $name: ok"; passed=$((passed + 1)); fi

# The DLL exports exactly the three functions, undecorated, and imports only system DLLs.
name=dll-boundary
dump=$(i686-w64-mingw32-objdump -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\t\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
imports=$(sed -n 's/^\tDLL Name: //p' <<<"$dump" | tr 'a-z' 'A-Z' |
          grep -vxE 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMDLG32.DLL|ADVAPI32.DLL|MSVCRT.DLL' | tr '\n' ' ')
if [ "$exports" != "DescribePlugin InitPlugin RunPlugin " ]; then fail "exports: $exports"
elif [ -n "$imports" ]; then fail "imports non-system DLLs: $imports"
else echo "e2e: $name: ok"; passed=$((passed + 1)); fi

echo "e2e: $passed passed, $failed failed"
[ "$failed" = 0 ]
