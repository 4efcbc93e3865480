#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest: the core tests in
# parallel, the window tests (label "ui") one at a time on the offscreen
# platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -LE ui -j "$(nproc)"
if ctest --test-dir build -N -L ui | grep -q "Total Tests: [1-9]"; then
  ctest --test-dir build --output-on-failure -L ui
fi
