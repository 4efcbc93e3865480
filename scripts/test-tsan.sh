#!/usr/bin/env bash
# Builds with ThreadSanitizer (the "tsan" preset, in build-tsan/) and runs
# the core, command-line and window tests in it: the run's worker thread, its
# helper threads, the window's thread and kalmira-calc's signal handling.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests >/dev/null
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan
