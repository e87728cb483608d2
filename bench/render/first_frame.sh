#!/bin/sh
# Time from launching kelto to its first frame saved: `kelto --size 800x600 --screenshot` on
# each file, RUNS times, reporting every run and the median in milliseconds. The screenshot
# is taken from the first presented frame and the program ends right after writing it, so the
# figure is launch -> first presented frame plus one image copy and PNG encode.
#
#   tools/with-xvfb.sh bench/render/first_frame.sh build/kelto build/sample/sample-part.stl ...
#   RUNS=5 SIZE=1024x768 tools/with-xvfb.sh bench/render/first_frame.sh KELTO FILE...
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 KELTO FILE.stl..." >&2
    exit 2
fi
kelto=$1
shift
runs=${RUNS:-3}
size=${SIZE:-800x600}
out=${TMPDIR:-/tmp}/kelto-first-frame-$$.png
export KELTO_NONINTERACTIVE=1
for file in "$@"; do
    times=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$kelto" --size "$size" --screenshot "$out" "$file" >/dev/null 2>&1 || {
            echo "$file: kelto failed" >&2
            exit 1
        }
        end=$(date +%s%N)
        times="$times $(( (end - start) / 1000000 ))"
        i=$((i + 1))
    done
    median=$(printf '%s\n' $times | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    echo "first frame  $(basename "$file")  median ${median} ms  (runs:${times} ms)"
done
rm -f "$out"
