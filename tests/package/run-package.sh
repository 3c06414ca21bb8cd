#!/usr/bin/env bash
# The release packages as a user and a developer receive them: scripts/package run twice gives
# the same bytes; each zip holds what it should and its checksums hold; the DLL carries the
# build's version (the project's, with -dev and the commit unless the tree is the release's
# tag), the exports and imports of the build's DLL and no debug information, but a link to the
# debug zip's file through which a crash address resolves; it imports the sample through
# orvane-host.exe under Wine with the same call log as the build's DLL, and so do the developer
# zip's host and sample maker. The hosts' --version, the changelog and the install page agree
# with the tree.
#   tests/package/run-package.sh NATIVE_BUILD WIN32_BUILD
# Needs a display; without one it runs itself under Xvfb.
set -uo pipefail
source "$(dirname "$0")/../e2e/hosts.sh" package "$@"

work=$(mktemp -d /tmp/orv-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
fail() { echo "package: $name: FAILED: $*"; failed=$((failed + 1)); }
ok() { echo "package: $name: ok"; passed=$((passed + 1)); }
finish() { echo "package: $passed passed, $failed failed"; [ "$failed" = 0 ]; exit; }
objdump=i686-w64-mingw32-objdump


# Twice, the second time with the DLL linked again and with another umask and time zone, which
# must not reach the zips.
name=reproducible
if ! "$root/scripts/package" >"$work/first.log" 2>&1; then
  fail "scripts/package failed"; tail -20 "$work/first.log" | sed 's/^/    /'; finish
fi
# The project's version (CMakeLists.txt) and the version text that the package's build made
# from it.
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win32/CMakeCache.txt")
version=$(cat "$win32/version/version.txt" 2>/dev/null)
release=arcview-shp-import-$version-win32
zips=("$release.zip" "$release-debug.zip" "$release-dev.zip")
mkdir "$work/first"
for z in "${zips[@]}"; do cp "$root/dist/$z" "$work/first/"; done
rm -f "$win32/plugin/arcview-shp-import.dll"
if ! (umask 077; TZ=Pacific/Chatham "$root/scripts/package") >"$work/second.log" 2>&1; then
  fail "scripts/package failed the second time"; tail -20 "$work/second.log" | sed 's/^/    /'
else
  differ=()
  for z in "${zips[@]}"; do cmp -s "$work/first/$z" "$root/dist/$z" || differ+=("$z"); done
  if [ ${#differ[@]} = 0 ]; then ok; else fail "the runs differ in ${differ[*]}"; fi
fi

unpacked=$work/unpacked
mkdir "$unpacked"
for z in "${zips[@]}"; do unzip -q "$root/dist/$z" -d "$unpacked"; done
top=$unpacked/$release
zip_dll=$top/arcview-shp-import.dll

# What each zip holds, each file as in the tree, and the checksums of the main zip.
name=contents
want=$( (cd "$root" && find examples/host-c -type f; echo INSTALL.md CHANGELOG.md docs/host-api.md \
        | tr ' ' '\n') | LC_ALL=C sort)
got=$(unzip -Z1 "$root/dist/$release.zip" | sed "s|^$release/||" |
      grep -vxE 'arcview-shp-import.dll|SHA256SUMS' | LC_ALL=C sort)
debug_got=$(unzip -Z1 "$root/dist/$release-debug.zip")
sums_listed=$(cut -d' ' -f3- "$top/SHA256SUMS" | LC_ALL=C sort)
sums_want=$(printf '%s\narcview-shp-import.dll\n' "$want" | LC_ALL=C sort)
if [ "$got" != "$want" ] || [ "$(unzip -Z1 "$root/dist/$release.zip" | wc -l)" != $(($(wc -l <<<"$want") + 2)) ]; then
  fail "the zip holds $(unzip -Z1 "$root/dist/$release.zip" | tr '\n' ' ')"
elif [ "$debug_got" != "$release/arcview-shp-import.dll.debug" ]; then
  fail "the debug zip holds $debug_got"
elif [ "$(unzip -Z1 "$root/dist/$release-dev.zip" | sed "s|^$release/||" | LC_ALL=C sort | tr '\n' ' ')" != \
       "SHA256SUMS-dev docs/reference-host.md tools/make-sample.exe tools/orvane-host.exe " ]; then
  fail "the developer zip holds $(unzip -Z1 "$root/dist/$release-dev.zip" | tr '\n' ' ')"
elif ! cmp -s "$root/docs/reference-host.md" "$top/docs/reference-host.md"; then
  fail "the developer zip's docs/reference-host.md is not the tree's"
elif ! (cd "$top" && sha256sum --quiet -c SHA256SUMS-dev); then
  fail "SHA256SUMS-dev does not hold"
elif ! (cd "$root" && while read -r f; do cmp -s "$f" "$top/$f" || exit 1; done <<<"$want"); then
  fail "a file of the zip is not the tree's"
elif ! cmp -s "$zip_dll" "$win32/plugin/release/arcview-shp-import.dll"; then
  fail "the zip's DLL is not the build's release DLL"
elif [ "$sums_listed" != "$sums_want" ] || ! (cd "$top" && sha256sum --quiet -c SHA256SUMS); then
  fail "SHA256SUMS does not hold for every file"
else ok; fi

# The version resource, read back from the DLL of the zip: the project's numbers, and texts that
# are the version alone only for a build of the release's tag with nothing changed.
name=version-resource
rc=$(i686-w64-mingw32-windres -i "$zip_dll" -O rc 2>&1)
IFS=. read -r major minor patch <<<"$project_version"
commit=$(git -C "$root" rev-parse --short=10 HEAD)
if [ "$(git -C "$root" tag --points-at HEAD "v$project_version")" = "v$project_version" ] &&
   [ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  want_version=$project_version
elif [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  want_version=$project_version-dev+g$commit.dirty
else
  want_version=$project_version-dev+g$commit
fi
missing=()
for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
            "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
            'VALUE "OriginalFilename", "arcview-shp-import.dll"' \
            'VALUE "InternalName", "arcview-shp-import"'; do
  grep -qF "$line" <<<"$rc" || missing+=("$line")
done
[ "$version" = "$want_version" ] || missing+=("the version text $want_version (the build says $version)")
for key in FileDescription ProductName LegalCopyright CompanyName Comments; do
  grep -qE "VALUE \"$key\", \"[^\"]+\"" <<<"$rc" || missing+=("$key")
done
if [ ${#missing[@]} = 0 ]; then ok; else fail "not in the resource: ${missing[*]}"; fi

# The boundary of the build's DLL, no debug information, and the link to the debug file.
name=stripped-and-linked
boundary() {
  "$objdump" -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p; s/^\tDLL Name: /import /p'
}
link_hex=$("$objdump" -s -j .gnu_debuglink "$zip_dll" 2>/dev/null | grep -E '^ [0-9a-f]{8} ' |
           cut -c11-45 | tr -d ' \n')
printf "$(sed 's/../\\x&/g' <<<"$link_hex")" >"$work/debuglink"
link_name=$(tr '\0' '\n' <"$work/debuglink" | head -1)
link_crc=$(od -An -tx4 -j $(($(stat -c %s "$work/debuglink") - 4)) "$work/debuglink" | tr -d ' ')
debug_crc=$(gzip -c "$top/arcview-shp-import.dll.debug" | tail -c8 | od -An -tx4 -N4 | tr -d ' ')
if [ "$(boundary "$zip_dll")" != "$(boundary "$dll")" ]; then
  fail "exports or imports differ from the build's DLL"
elif "$objdump" -h "$zip_dll" | grep -q '\.debug_' || "$objdump" -t "$zip_dll" | grep -q '^\['; then
  fail "the DLL keeps debug sections or symbols"
elif [ "$link_name" != arcview-shp-import.dll.debug ] || [ -z "$link_crc" ] ||
     [ "$link_crc" != "$debug_crc" ]; then
  fail "debug link '$link_name' $link_crc, the debug file's CRC $debug_crc"
else ok; fi

# A crash address in the DLL of the zip resolves to its function and source line once the
# debug zip is unpacked beside it: here the entry of RunPlugin, from the export table.
name=crash-address
base=$("$objdump" -p "$zip_dll" | awk '$1 == "ImageBase" {print $2}')
where=""
for rva in $("$objdump" -p "$zip_dll" | awk '/\+base\[/ && /Export RVA/ {print $(NF-2)}'); do
  where+=$(i686-w64-mingw32-addr2line -f -e "$zip_dll" "$(printf '0x%x' $((0x$base + 0x$rva)))" |
           tr '\n' ' ')
done
if grep -qE 'RunPlugin@0 \.?/?plugin/Exports\.cpp:[1-9]' <<<"$where"; then ok
else fail "the exports resolve to: $where"; fi

# The sample through the real dialog, once with the build's DLL and once with the zip's.
name=sample-import
"$native/tools/make-sample" "$work/sample" >/dev/null
winpath() { "$wine_run" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
cat >"$work/import.script" <<SCRIPT
choose $(winpath "$work/sample/towns.shp")
import
choose $(winpath "$work/sample/lakes.shp")
layer 2
import
choose $(winpath "$work/sample/roads.shp")
column CLASS
value highway
layer 1
import
expect ImportCountEdit Completed
dump
exit
SCRIPT
run_sample() {
  (cd "$work" && timeout 120 "$wine_run" "$host" --plugin "$(winpath "$1")" --layer Terrain \
     --layer Roads,1,0 --layer Water,0,2 --script import.script --log "$2.log" >"$2.out" 2>&1)
}
# A part's record ends in the address of its vertex buffer, which the heap chooses anew in each
# run; every other byte must agree.
same_heap() {
  sed -E 's/("entry":"Add(Line|Polygon)".*,"record":"[0-9a-f]*)[0-9a-f]{8}"/\1........"/' "$1"
}
run_sample "$dll" build; build_rc=$?
run_sample "$zip_dll" zip; zip_rc=$?
if [ "$build_rc" != 0 ] || [ "$zip_rc" != 0 ]; then
  fail "orvane-host.exe exited with $build_rc (build's DLL) and $zip_rc (zip's DLL)"
  tail -5 "$work/zip.out" | sed 's/^/    /'
elif ! diff <(same_heap "$work/build.log") <(same_heap "$work/zip.log") >"$work/logs.diff"; then
  fail "the call logs differ"; head -10 "$work/logs.diff" | cut -c1-200 | sed 's/^/    /'
elif ! grep -q '"entry":"RunPlugin","result":1' "$work/zip.log" ||
     grep -q '"entry":"MessageBox"' "$work/zip.log" ||
     [ "$(grep -cE '"entry":"Add(Point|Line|Polygon)"' "$work/zip.log")" -lt 3 ]; then
  fail "the run did not import the sample: $(grep -c . "$work/zip.log") log lines"
else ok; fi

# The developer zip's tools: its sample maker writes the sample as the build's does, and its
# host records the same call log of it with the zip's DLL.
name=developer-tools
tools=$top/tools
"$wine_run" "$tools/make-sample.exe" "$(winpath "$work/dev-sample")" >/dev/null 2>&1
differ=""
for f in "$work"/sample/*; do cmp -s "$f" "$work/dev-sample/$(basename "$f")" || differ+=" $(basename "$f")"; done
(cd "$work" && timeout 120 "$wine_run" "$tools/orvane-host.exe" --plugin "$(winpath "$zip_dll")" \
   --layer Terrain --layer Roads,1,0 --layer Water,0,2 --script import.script --log dev.log \
   >dev.out 2>&1)
dev_rc=$?
if [ -n "$differ" ]; then fail "the developer zip's make-sample.exe writes other bytes in$differ"
elif [ "$dev_rc" != 0 ]; then fail "the developer zip's orvane-host.exe exited with $dev_rc"
elif ! diff <(same_heap "$work/zip.log") <(same_heap "$work/dev.log") >"$work/dev.diff"; then
  fail "its call log differs from the build's host's"; head -6 "$work/dev.diff" | cut -c1-200 | sed 's/^/    /'
else ok; fi

# The documents of the zips stand alone: every path into the project's tree that a text file
# of the zips names (a folder of the tree's top, then a path) is a file or folder the zips hold.
name=docs-stand-alone
tree_tops=$( (cd "$root" && git ls-files | sed -n 's|^\([^/]*\)/.*|\1|p'; echo build) |
           LC_ALL=C sort -u | sed 's/[.]/\\./g' | paste -sd'|')
missing=$(cd "$top" && grep -rIoE "(^|[^A-Za-z0-9_.+/-])(\./)?($tree_tops)/[A-Za-z0-9_.+/-]*" . |
          sed -E 's|^\./([^:]*):[^A-Za-z0-9]*(\./)?|\1 |; s|[.]$||' | LC_ALL=C sort -u |
          while read -r doc path; do
            [ -e "$top/$path" ] || [ -e "$(dirname "$top/$doc")/$path" ] || echo "$doc: $path"
          done)
if [ -z "$tree_tops" ]; then fail "no folders of the tree found"
elif [ -n "$missing" ]; then fail "the zips' documents name what they do not hold: $(tr '\n' ';' <<<"$missing")"
else ok; fi

# The hosts say the build's version; the changelog's newest entry is this version; the
# install page explains every coded message that the plug-in shows, in the code's own words.
name=version-and-docs
# Built again first, so that both hosts are of the tree the packages were made from.
cmake --build "$native" --target shpimport >/dev/null 2>&1
native_says=$("$shpimport" --version 2>&1)
host_says=$("$wine_run" "$host" --version 2>/dev/null | tr -d '\r')
newest=$(sed -n 's/^## \([0-9][^ ]*\).*/\1/p' "$root/CHANGELOG.md" | head -1)
unexplained=$(cd "$root" && grep -rhoE '"(E[0-9]{4}|FL[0-9]{3})[^"]*"' arcview plugin floatedit |
              tr -d '"' | LC_ALL=C sort -u | while read -r text; do
                grep -qF "\`$text\`" INSTALL.md || echo "$text"; done)
if [ "$native_says" != "shpimport $version" ] || [ "$host_says" != "orvane-host.exe $version" ]; then
  fail "--version says '$native_says' and '$host_says'"
elif bad=$(grep -E '^## ' "$root/CHANGELOG.md" |
           grep -vxE '## [0-9]+\.[0-9]+\.[0-9]+ - [0-9]{4}-[0-9]{2}-[0-9]{2}'); then
  fail "CHANGELOG.md has sections without their version and date: $bad"
elif [ "$newest" != "$project_version" ]; then
  fail "CHANGELOG.md's newest entry is '$newest', the project is $project_version"
elif [ -n "$unexplained" ]; then
  fail "INSTALL.md does not explain: $unexplained"
else ok; fi

finish
