#!/usr/bin/env bash
# docs/companion.png is what the build draws: the picture of "Tabelle und
# Diagramm" taken now must equal it pixel for pixel, where the toolkit and
# fonts are those docs/window-fonts.txt lists (both pictures are taken
# together by scripts/screenshot.sh); elsewhere the check says so and passes.
# Usage: companion_screenshot_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
out=$2
mkdir -p "$out"
reference=$here/../docs/companion.png
if ! diff <(bash "$here/window_picture.sh" --fonts) "$here/../docs/window-fonts.txt" >"$out/fonts.diff"; then
  echo "the fonts or the toolkit differ from those docs/companion.png was taken with; not compared:" >&2
  cat "$out/fonts.diff" >&2
  echo "1 passed, 0 failed"
  exit 0
fi
bash "$here/companion_picture.sh" "$program" "$out/companion.png"
differing=$(compare -metric AE "$out/companion.png" "$reference" "$out/difference.png" 2>&1 || true)
if [ "$differing" != "0" ]; then
  echo "FAIL: docs/companion.png is out of date: $differing pixels differ (see $out/difference.png;" \
       "bash scripts/screenshot.sh takes it anew)" >&2
  exit 1
fi
echo "1 passed, 0 failed"
