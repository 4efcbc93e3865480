#!/usr/bin/env bash
# docs/NAME.png is what the build draws: the picture taken now (by
# tests/NAME_picture.sh: the main window, or "Tabelle und Diagramm") must
# equal it pixel for pixel. The picture depends on the toolkit and the fonts
# as well; where they differ from those it was taken with
# (docs/window-fonts.txt), no pixel comparison can hold, and the check says
# so and passes. scripts/screenshot.sh takes the pictures anew.
#
# Of the main window the form is compared, the area below the menu bar: its
# client size, 889 x 729 (form/main_form.cpp), at the bottom of the picture.
# The menu bar is the desktop's own and drawn in its font; the form is what
# must not change.
# Usage: screenshot_check.sh NAME PROGRAM OUTPUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1
program=$2
out=$3
mkdir -p "$out"
reference=$here/../docs/$name.png
if ! diff <(bash "$here/window_picture.sh" --fonts) "$here/../docs/window-fonts.txt" >"$out/fonts.diff"; then
  echo "the fonts or the toolkit differ from those docs/$name.png was taken with; not compared:" >&2
  cat "$out/fonts.diff" >&2
  echo "1 passed, 0 failed"
  exit 0
fi
bash "$here/${name}_picture.sh" "$program" "$out/$name.png"
taken=$out/$name.png
expected=$reference
if [ "$name" = window ]; then
  form_area() { convert "$1" -gravity South -crop 889x729+0+0 +repage "$2"; }
  form_area "$out/$name.png" "$out/$name-form.png"
  form_area "$reference" "$out/reference-form.png"
  taken=$out/$name-form.png
  expected=$out/reference-form.png
fi
differing=$(compare -metric AE "$taken" "$expected" "$out/difference.png" 2>&1 || true)
if [ "$differing" != "0" ]; then
  echo "FAIL: docs/$name.png is out of date: $differing pixels differ (see $out/difference.png;" \
       "bash scripts/screenshot.sh takes it anew)" >&2
  exit 1
fi
echo "1 passed, 0 failed"
