# Sourced by the end-to-end runners, with the runner's label and its own arguments, after
# `set -uo pipefail`: reruns the runner under Xvfb where there is no display, finds both hosts
# in their builds, and sets here, root, native, win32, wine_run, shpimport, host and dll.
#   source "$(dirname "$0")/hosts.sh" LABEL "$@"
label=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ $# -ne 2 ]; then echo "usage: $0 NATIVE_BUILD WIN32_BUILD" >&2; exit 2; fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
native=$(cd "$1" && pwd)
win32=$(cd "$2" && pwd)
source "$root/scripts/wine-env"
wine_run="$root/scripts/wine-run"

shpimport="$native/host/shpimport/shpimport"
host="$win32/host/orvane-host/orvane-host.exe"
dll="$win32/plugin/arcview-shp-import.dll"
for f in "$shpimport" "$native/tools/make-sample" "$native/tests/e2e/break-file" "$host" "$dll"; do
  [ -f "$f" ] || { echo "$label: $f is missing"; echo "$label: 0 passed, 1 failed"; exit 1; }
done
