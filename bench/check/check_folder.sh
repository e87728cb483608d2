#!/bin/sh
# `kelto check` over a folder: the FILEs given, each linked COUNT times into a temporary folder,
# checked with the CHECKS at -j 1 and -j 2 (and with the page's pictures at -j 2 when PAGE=1);
# wall time and the largest resident set of any one process (the program or a picture's) per run.
#
#   bench/check/check_folder.sh build/kelto build/sample/sample-part.stl
#   COUNT=20 CHECKS="--closed --draft z --min-draft 1" PAGE=1 bench/check/check_folder.sh KELTO FILE...
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 KELTO FILE.stl..." >&2
    exit 2
fi
kelto=$1
shift
count=${COUNT:-8}
checks=${CHECKS:---closed --draft z --min-draft 1 --release --max-facets 1000000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/parts"
n=0
for file in "$@"; do
    for k in $(seq "$count"); do
        n=$((n + 1))
        ln -s "$(realpath "$file")" "$dir/parts/part-$n.stl"
    done
done
export KELTO_NONINTERACTIVE=1
run() {
    label=$1
    shift
    # shellcheck disable=SC2086
    /usr/bin/time -f "$label: %e s, largest process %M KB" "$kelto" check $checks "$@" "$dir/parts" >/dev/null || true
}
echo "$n files, checks: $checks"
run "-j 1" -j 1
run "-j 2" -j 2
if [ "${PAGE:-0}" = 1 ]; then
    run "-j 2 with the page" -j 2 --html "$dir/page"
fi
