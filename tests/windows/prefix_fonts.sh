#!/usr/bin/env bash
# Gives the Wine prefix $WINEPREFIX the Symbol face, as every Windows has it.
# Wine on Debian does not load the faces of its fonts package (fonts-wine)
# into a new prefix: the window's Symbol captions (m, s, l, j, F meaning μ, σ,
# λ, φ, Φ) then get a Latin face in its place and read as Latin letters. With
# the package's symbol.ttf in the prefix's Fonts folder they show in Greek
# (tests/win32_fonts_test.cpp checks it). Takes effect for programs started
# by a wineserver started afterwards.
# Usage: prefix_fonts.sh   (WINEPREFIX set, the prefix made by wineboot)
set -euo pipefail
fonts="$WINEPREFIX/drive_c/windows/Fonts"
[ -d "$fonts" ] || { echo "prefix-fonts: no $fonts (run wineboot first)" >&2; exit 1; }
symbol=$(dpkg-query -L fonts-wine 2>/dev/null | grep '/symbol\.ttf$' | head -1 || true)
[ -n "$symbol" ] || { echo "prefix-fonts: fonts-wine is not installed (scripts/setup.sh --windows installs it)" >&2; exit 1; }
cmp -s "$symbol" "$fonts/symbol.ttf" || cp "$symbol" "$fonts/symbol.ttf"
