#!/usr/bin/env bash
# Runs libFuzzer harnesses of a `make fuzz` build, one after another:
#   tools/run-fuzz.sh BUILD SECONDS HARNESS...      (HARNESS: store, options, analyses, text)
# Each starts from its seed corpus (fuzz/corpus/HARNESS, read only) and writes new inputs and
# any crash only into a temporary folder, which is removed when nothing was found. Prints the
# runs and the findings; exit code 1 when a harness found a crash.
set -u
build=$(cd "$1" && pwd)
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kelto-fuzz-run-XXXXXX")
found=0
for harness in "$@"; do
  mkdir -p "$work/$harness" "$work/tmp"
  dict=()
  [ -f "$root/fuzz/$harness.dict" ] && dict=(-dict="$root/fuzz/$harness.dict")
  echo "== $harness: $seconds s" >&2
  # The harness's own scratch files go to $work/tmp too: libFuzzer ends without exit handlers.
  (cd "$work" && TMPDIR="$work/tmp" nice -n 19 "$build/fuzz/${harness}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/$harness-" "${dict[@]}" "$work/$harness" "$root/fuzz/corpus/$harness" \
    >"$work/$harness.log" 2>&1)
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^Done' "$work/$harness.log" >&2
  if ls "$work/$harness"-* >/dev/null 2>&1; then
    echo "   findings: $(ls "$work/$harness"-* | tr '\n' ' ')" >&2
    found=1
  else
    echo "   findings: none" >&2
  fi
done
if [ $found -eq 0 ]; then rm -rf "$work"; else echo "kept for the findings: $work" >&2; fi
exit $found
