#!/bin/sh
# How long the window stops answering: drives kelto-viewer on a generated sphere of each size
# (bench/viewers/sphere_stl.c) through the actions a user meets — open, a file pick, 隠線消去, a tab
# click right after a drag, a new drag 0.1 s after the last release, draft X, 型抜き判定, an XY
# section and a facet pick — and prints for each the longest event-loop stall and the time from
# the action to its final picture, in milliseconds. The window's stall meter (KELTO_STALL_LOG,
# app/stall_meter.h) measures; ribbon commands go through its control file, mouse input through
# xdotool. Needs an X display with no window manager (the frame sits at 0,0):
#
#   tools/with-xvfb.sh bench/window/stalls.sh build/kelto-viewer            # 1M facets
#   SIZES="1000000 10000000" tools/with-xvfb.sh bench/window/stalls.sh build/kelto-viewer
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 KELTO-VIEWER" >&2
    exit 2
fi
viewer=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
export KELTO_NONINTERACTIVE=1
cc -O2 -o "$work/sphere_stl" "$here/../viewers/sphere_stl.c" -lm

# Where things are in an 800x600 view: the ribbon above it, the sphere fitted in its middle.
centre_x=400
centre_y=430
tab_x=430  # the 外形表示 tab
tab_y=13

log="$work/stalls.log"
control="$work/control"

now_ms() { date +%s%3N; }
# Starts the action NAME now, with a ribbon command when one is given.
mark() { echo "$1 $(now_ms) ${2:-}" >>"$control"; }
# Waits until the meter has written NAME's line (the window has settled).
settled() {
    i=0
    while ! grep -q "^$1 " "$log" 2>/dev/null; do
        i=$((i + 1))
        if [ "$i" -gt 3000 ]; then
            echo "$1: not settled after 300 s" >&2
            return 1
        fi
        sleep 0.1
    done
}
drag() {
    xdotool mousemove "$centre_x" "$centre_y" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do xdotool mousemove "$((centre_x + 12 * step))" "$((centre_y + 5 * step))"; sleep 0.03; done
    xdotool mouseup 1
}
click_view() { xdotool mousemove "$centre_x" "$centre_y" click 1; }

for facets in ${SIZES:-1000000}; do
    mesh="$work/sphere-$facets.stl"
    "$work/sphere_stl" "$facets" "$mesh"
    : >"$log"
    : >"$control"
    KELTO_STALL_LOG="$log" KELTO_STALL_CONTROL="$control" "$viewer" --size 800x600 "$mesh" >/dev/null 2>&1 &
    pid=$!
    settled open
    sleep 0.3
    mark file-pick; click_view; settled file-pick
    mark hlr hlr; settled hlr
    mark shading shading; settled shading
    drag; mark tab-click-after-drag; xdotool mousemove "$tab_x" "$tab_y" click 1; settled tab-click-after-drag
    drag; sleep 0.1; mark new-drag-after-release; drag; settled new-drag-after-release
    mark draft-x draft-x; settled draft-x
    mark release release; settled release
    mark section-xy section-xy; settled section-xy
    mark facet-pick; click_view; settled facet-pick
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$facets facets: action, longest stall (ms), final picture after (ms)"
    awk '{ printf "  %-24s %8s %8s\n", $1, $2, $3 }' "$log"
done
