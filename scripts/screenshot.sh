#!/usr/bin/env bash
# Takes docs/window.png anew (the window after one calculation with its
# initial values, tests/window_picture.sh) and records in docs/window-fonts.txt
# the toolkit and fonts it was drawn with; the desktop tests compare the
# picture with what the build draws wherever those are the same.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
bash tests/window_picture.sh build/kalmira docs/window.png
bash tests/window_picture.sh --fonts >docs/window-fonts.txt
echo "docs/window.png and docs/window-fonts.txt written"
