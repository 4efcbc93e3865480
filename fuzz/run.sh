#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded number of
# inputs, starting from a copy of its seed corpus (the documented examples).
# A violated property or a sanitizer finding stops with the input saved in the
# build folder. Usage: fuzz/run.sh [--built] [RUNS_PER_TARGET] [BUILD_DIR]
# With --built the targets are those the project's build made in BUILD_DIR
# (the test's way); without, this script builds them first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
built=false
if [ "${1:-}" = --built ]; then built=true; shift; fi
runs=${1:-20000}
build=${2:-$here/../build-fuzz}
if ! $built; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" >/dev/null
fi
targets=(fuzz_ganz fuzz_reell_scan fuzz_reell_aus_text fuzz_reell_als_text)
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -r "$here/corpus/$t/." "$work/"
  echo "== $t: $runs runs"
  (cd "$build" && "./$t" -runs="$runs" -max_len=6000 -timeout=10 -print_final_stats=0 "$work" 2>&1 | tail -3)
  status=${PIPESTATUS[0]}
  rm -rf "$work"
  [ "$status" -eq 0 ] || { echo "$t failed"; exit 1; }
done
echo "${#targets[@]} passed, 0 failed"
