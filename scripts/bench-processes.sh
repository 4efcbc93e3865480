#!/usr/bin/env bash
# Whole processes, started and ended as a user would: kalmira-calc with each
# heavy case's fields (it runs the whole calculation, the case's cumulative sum
# among the other results) against a process that runs only that case's
# plain loop (kalmira_bench --process plain KEY). Timed by hyperfine without
# a shell in between (-N), RUNS runs each (default 5), medians in a markdown
# table at the end. Run by hand on an idle machine; not part of the tests.
#
#   bash scripts/bench-processes.sh [TEXT]   only the cases whose key contains TEXT
#
# The plain loop of GeoVertSumme(2*10^8, 10^-9) takes about 30 s a run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build-release}
runs=${RUNS:-5}
only=${1:-}
bench=$build/bench/kalmira_bench
calc=$build/kalmira-calc

if ! command -v hyperfine >/dev/null; then
  echo "bench-processes: hyperfine is not installed (apt-get install hyperfine)" >&2
  exit 2
fi
if [ ! -x "$bench" ] || [ ! -x "$calc" ]; then
  echo "bench-processes: build first:" >&2
  echo "  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release" >&2
  echo "  cmake --build $build -j2 --target kalmira_bench kalmira-calc" >&2
  exit 2
fi
if [ "$runs" -lt 5 ]; then
  echo "bench-processes: RUNS must be at least 5 for a median worth quoting" >&2
  exit 2
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Seconds from hyperfine's CSV (command,mean,stddev,median,...): the median of
# row $2 (1: kalmira-calc, 2: the plain loop).
median() { awk -F, -v row="$2" 'NR == row + 1 { print $4 }' "$1"; }

# Milliseconds with one decimal.
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }

table="| case | kalmira-calc | plain loop process | plain ÷ kalmira-calc |
|---|---|---|---|"
while read -r key name fields; do
  if [ -n "$only" ] && [[ $key != *"$only"* ]]; then continue; fi
  echo "== $name: kalmira-calc --sep=, $fields" >&2
  hyperfine -N --style basic --runs "$runs" --export-csv "$results/$key.csv" \
    --command-name "kalmira-calc $key" "$calc --sep=, $fields" \
    --command-name "plain loop $key" "$bench --process plain $key" >&2
  calcSeconds=$(median "$results/$key.csv" 1)
  plainSeconds=$(median "$results/$key.csv" 2)
  ratio=$(awk -v a="$plainSeconds" -v b="$calcSeconds" 'BEGIN { printf "%.1fx", a / b }')
  table+="
| $name | $(ms "$calcSeconds") | $(ms "$plainSeconds") | $ratio |"
done < <("$bench" --list)

echo
echo "Medians of $runs runs each (hyperfine -N), $(nproc) core(s):"
echo
echo "$table"
