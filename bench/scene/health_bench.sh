#!/usr/bin/env bash
# The health check beside admesh: `kelto --health` and `admesh -c` on the same generated 1M-facet
# binary file, in turn (pairbench's A B A B ...), the wall-time ratio the median of 5 (target:
# at most 1.0); then the memory the analysis takes over the loaded facets on 10M facets: the
# peak of `kelto --health` less the peak of a load that keeps the facets and analyses nothing
# (`--info --section`, whose section of a sphere is small), per facet (target: at most 60 bytes).
# usage: bench/scene/health_bench.sh build/kelto       (data in ${DATA:-/tmp/kelto-bench-data})
set -eu
kelto=$(realpath "${1:?usage: health_bench.sh PATH/TO/kelto}")
shared=$(cd "$(dirname "$0")/../../../shared" 2>/dev/null && pwd || echo /work/shared)
data=${DATA:-/tmp/kelto-bench-data}; mkdir -p "$data"
gen=$data/gen_stl; [ -x "$gen" ] || cc -O2 -o "$gen" "$shared/bench/gen_stl.c" -lm
[ -f "$data/s1m.stl" ]  || "$gen" 1000000 bin "$data/s1m.stl"
[ -f "$data/s10m.stl" ] || "$gen" 10000000 bin "$data/s10m.stl"
python3 "$shared/bench/pairbench.py" -n 5 --warmup 1 --vs "admesh -c $data/s1m.stl" -- "$kelto" --health "$data/s1m.stl" |
  awk '/^A\/B wall/ {print "1M health vs admesh -c: kelto/admesh = " $4 "   (target <= 1.0)"}'
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
with=$(peak "$kelto" --health "$data/s10m.stl")
without=$(peak "$kelto" --info --section xy "$data/s10m.stl")
echo "10M health: peak $with KiB, load alone $without KiB: $(( (with - without) * 1024 / 10000000 )) bytes per facet extra   (target <= 60)"
