#!/usr/bin/env bash
# Kelto against the peer viewers of Debian's packages (fstl, f3d), run in turn on one display:
# launch -> first present of the window with the model, the --screenshot run against f3d's
# picture, and the peak memory in bytes per facet, with Kelto / fastest-peer ratios.
#
#   bench/viewers/compare.sh build/kelto            (RUNS=5 WARMUP=1 FACETS="1000000 10000000")
#   BEFORE=../main/build/kelto bench/viewers/compare.sh build/kelto   (an earlier build in the same rounds)
#
# The peers and xvfb are installed here when missing, for this benchmark only (never by `make
# test`); the meshes (spheres, binary STL) are written once into ${DATA:-/tmp/kelto-bench-viewers}.
set -eu
kelto=$(realpath "${1:?usage: compare.sh PATH/TO/kelto}")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
data=${DATA:-/tmp/kelto-bench-viewers}; mkdir -p "$data"
need=""; for p in fstl f3d xvfb xauth gcc; do dpkg -s $p >/dev/null 2>&1 || need="$need $p"; done
sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
[ -z "$need" ] || { $sudo apt-get update >/dev/null; DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $need >/dev/null; }
cc -O2 -shared -fPIC -o "$data/first_present.so" "$here/first_present.c" -ldl
[ -x "$data/sphere_stl" ] || cc -O2 -o "$data/sphere_stl" "$here/sphere_stl.c" -lm
files=()
for n in ${FACETS:-1000000 10000000}; do
  [ -f "$data/sphere$n.stl" ] || "$data/sphere_stl" "$n" "$data/sphere$n.stl"
  cat "$data/sphere$n.stl" >/dev/null  # into the page cache
  files+=("$data/sphere$n.stl:$n")
done
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
before=()
[ -z "${BEFORE:-}" ] || before=(--before "$(realpath "$BEFORE")")
bash "$root/tools/with-xvfb.sh" python3 "$here/compare.py" --kelto "$kelto" "${before[@]}" --shim "$data/first_present.so" \
  -n "${RUNS:-5}" --warmup "${WARMUP:-1}" "${files[@]}"
