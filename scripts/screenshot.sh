#!/usr/bin/env bash
# Takes docs/window.png anew (the window after one calculation with its
# initial values, tests/window_picture.sh) and docs/companion.png (the
# binomial group's "Tabelle und Diagramm", tests/companion_picture.sh), and
# records in docs/window-fonts.txt the toolkit and fonts they were drawn
# with; the desktop tests compare the pictures with what the build draws
# wherever those are the same.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
bash tests/window_picture.sh build/kalmira docs/window.png
bash tests/companion_picture.sh build/kalmira docs/companion.png
bash tests/window_picture.sh --fonts >docs/window-fonts.txt
echo "docs/window.png, docs/companion.png and docs/window-fonts.txt written"
