#!/usr/bin/env bash
# The Debian package, in two places.
#
# package_check.sh BUILD_DIR OUT_DIR   (CTest, in the build tree)
#   Builds the package with CPack and checks its contents: both programs
#   stripped, the launcher, the metadata, compressed manual pages for both
#   programs, the copyright file and changelog; lintian reports no error and
#   no warning that cmake/packaging.cmake does not justify; as root, its
#   dependencies resolve here (a simulated installation).
#
# package_check.sh --installed   (CI, in a fresh Debian with the .deb installed)
#   On a system that has generated no locale but C: kalmira-calc calculates,
#   and the window started the way its desktop entry starts it, under
#   LC_ALL=C.UTF-8, fills the result fields on Enter without a box, also
#   after "0.25" typed into p.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

check_built_package() {
  local build=$1 out=$2 deb contents f depends
  rm -rf "$out"
  mkdir -p "$out"
  (cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB >/dev/null)
  deb=$(ls "$out"/kalmira_*_amd64.deb)

  contents=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/kalmira ./usr/bin/kalmira-calc \
           ./usr/share/applications/org.kalmira.Kalmira.desktop \
           ./usr/share/metainfo/org.kalmira.Kalmira.metainfo.xml \
           ./usr/share/man/man1/kalmira.1.gz ./usr/share/man/man1/kalmira-calc.1.gz \
           ./usr/share/doc/kalmira/copyright ./usr/share/doc/kalmira/changelog.gz \
           ./usr/share/kalmira/kalmira-hilfe.html; do
    grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
  done

  dpkg-deb -x "$deb" "$out/tree"
  for f in kalmira kalmira-calc; do
    file "$out/tree/usr/bin/$f" | grep -q ', stripped' || fail "$f is not stripped: $(file "$out/tree/usr/bin/$f")"
  done
  for f in kalmira.1.gz kalmira-calc.1.gz; do
    gzip -t "$out/tree/usr/share/man/man1/$f" || fail "$f is no gzip file"
  done
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$out/tree/usr/share/doc/kalmira/copyright" || fail "the copyright file is not machine-readable"

  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q libqt6widgets6 <<<"$depends" || fail "no dependency on Qt Widgets: $depends"
  grep -q qt6-qpa-plugins <<<"$depends" || fail "no dependency on Qt's X11 plugin: $depends"
  grep -q qt6-translations-l10n <<<"$depends" || fail "no dependency on Qt's German texts: $depends"
  # The fonts whose glyphs the program draws (the test drawn_glyphs).
  for fonts in fonts-liberation fonts-dejavu-core; do
    grep -q "$fonts" <<<"$depends" || fail "no dependency on $fonts: $depends"
  done

  check_lintian "$deb" "$out/lintian.txt"

  if [ "$(id -u)" -eq 0 ]; then
    apt-get install --simulate "$deb" >/dev/null || fail "the package's dependencies do not resolve"
  fi
}

# Errors fail; a warning fails unless the packaging rules justify it in a
# comment line "# - TAG (warning): why".
check_lintian() {
  local deb=$1 report=$2 tag
  if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (scripts/setup.sh installs it); not judged" >&2
    return
  fi
  lintian --no-tag-display-limit "$deb" >"$report" 2>/dev/null || true
  if grep -q '^E: ' "$report"; then
    cat "$report" >&2
    fail "lintian reports errors"
  fi
  while read -r tag; do
    grep -q "^# - $tag (warning)" "$source_dir/cmake/packaging.cmake" \
      || fail "lintian warning $tag is not justified in cmake/packaging.cmake: $(grep " $tag" "$report")"
  done < <(sed -n 's/^W: [^ ]*: \([^ ]*\).*/\1/p' "$report" | sort -u)
}

check_installed_package() {
  local others
  others=$(locale -a | grep -v -x -i -e C -e POSIX -e C.utf8 || true)
  [ -z "$others" ] || fail "this system has generated locales ($others); the check needs only C"

  local calc
  # No --sep: the comma of the initial texts is the default under any locale.
  calc=$(kalmira-calc Edit_n_BinVert=50)
  # n = 50, p = 0,7: mean 50 * 0.7 = 35, deviation sqrt(50 * 0.7 * 0.3) = sqrt(10.5)
  # = 3.24037034920... (written with 8 significant digits)
  grep -q -x 'Edit_mue_BinVert=35' <<<"$calc" || fail "kalmira-calc: mean in: $calc"
  grep -q -x 'Edit_sigma_BinVert=3,2403703' <<<"$calc" || fail "kalmira-calc: deviation in: $calc"
  grep -q '^Fehler' <<<"$calc" && fail "kalmira-calc: $calc"

  check_window_from_launcher /usr/share/applications/org.kalmira.Kalmira.desktop
}

check_window_from_launcher() {
  local desktop_file=$1 command
  source "$source_dir/scripts/launcher.sh"
  mapfile -t command < <(launcher_command "$desktop_file")

  out=$(mktemp -d)
  xvfb="" wm="" app=""
  trap 'kill $app $wm $xvfb 2>/dev/null || true; rm -rf "$out"' EXIT
  Xvfb -displayfd 1 -screen 0 1300x950x24 -nolisten tcp >"$out/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$out/display")"
  openbox >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do xdotool get_num_desktops >/dev/null 2>&1 && break; sleep 0.1; done
  # A session whose LC_ALL asks for a decimal point everywhere: the window
  # still calculates with the comma its texts are written with.
  LC_ALL=C.UTF-8 "${command[@]}" >"$out/program.log" 2>&1 &
  app=$!

  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Kalmira 2019" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the window did not appear: $(cat "$out/program.log")"
  xdotool windowactivate --sync "$window"
  # The button has the focus: Enter calculates. Then Tab to n, p, k and the
  # mean, and copy the mean (Ctrl+Insert) until the run has written it.
  xdotool key Return
  xdotool key Tab Tab Tab Tab
  # n = 20, p = 0,7: mean 20 * 0.7 = 14
  expect_mean 14
  # p typed with a point, as under this locale: "0.25" becomes "0,25" and
  # calculates. n = 20: mean 20 * 0.25 = 5
  xdotool key shift+Tab shift+Tab
  xdotool type --delay 30 "0.25"
  xdotool key shift+Tab shift+Tab Return
  xdotool key Tab Tab Tab Tab
  expect_mean 5
}

# Copies the focused field (Ctrl+Insert) until it reads $1 (the run has
# written it), and fails if a box came up on the way.
expect_mean() {
  local mean=""
  for _ in $(seq 50); do
    xdotool key ctrl+Insert
    mean=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ "$mean" = "$1" ] && break
    sleep 0.1
  done
  if xdotool search --onlyvisible --name '^kalmira$' >/dev/null 2>&1; then
    fail "a box came up: $(xdotool search --onlyvisible --name '^kalmira$' getwindowname 2>/dev/null)"
  fi
  [ "$mean" = "$1" ] || fail "the mean field reads '$mean', not $1"
}

if [ "${1:-}" = "--installed" ]; then
  check_installed_package
else
  check_built_package "$1" "$2"
fi
echo "1 passed, 0 failed"
