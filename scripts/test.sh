#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest. Core tests run in
# parallel; window tests (label "ui", offscreen platform) are marked to run
# one at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)"
