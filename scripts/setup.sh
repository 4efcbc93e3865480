#!/usr/bin/env bash
# Installs the Debian packages Kalmira needs (only those missing), then
# configures and builds it into build/. Safe to run again and again.
#   bash scripts/setup.sh            what building and running need; builds
#                                    the window (kalmira) and kalmira-calc
#   bash scripts/setup.sh --tests    also what the tests need; builds all
#   bash scripts/setup.sh --windows  also the Windows cross compiler, Wine and
#                                    the installer tools (for
#                                    scripts/test-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

tests=false
windows=false
for option in "$@"; do
  case $option in
    --tests) tests=true ;;
    --windows) windows=true ;;
    *) echo "setup: unknown option $option (--tests, --windows)" >&2; exit 2 ;;
  esac
done

# Building and running: the compiler, Qt 6, Qt's German translation (the
# fields' edit menu, the file dialogs) and the fonts the Debian package
# depends on (cmake/packaging.cmake): Liberation, the faces the form asks
# for, and DejaVu, the toolkit's sans-serif face, which has the rest of what
# the program draws (the chart's "10⁻¹²"; tests/drawn_glyphs_check.py).
packages=(build-essential cmake ninja-build qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-liberation fonts-dejavu-core)
if $tests; then
  packages+=(
    libgtest-dev libbenchmark-dev
    # R's distribution functions, the yardstick of the benchmark's outputs
    # table (kalmira_bench --outputs; the benchmark builds without it)
    r-mathlib
    # the accuracy tests' exact reference (tests only, the program does not use it)
    libmpfr-dev pkg-config
    # the desktop tests: a real X server, a window manager, a hand on the keys
    xvfb openbox xdotool x11-utils xclip imagemagick
    # the window read through the desktop's accessibility bus, as a screen
    # reader reads it
    at-spi2-core dbus-daemon python3-pyatspi
    # fuzzing (libFuzzer), the sources' layout (clang-format), and checking the
    # installation and the package
    # (CPack's DEB generator needs file; lintian judges the package)
    clang libclang-rt-14-dev clang-format desktop-file-utils appstream dpkg-dev file lintian
    # the exact oracle that writes tests/data/distribution_vectors.txt
    python3-gmpy2
  )
fi
# The Windows cross build, Wine and the installer tools, only for
# scripts/test-windows.sh: Wine is large, and the Linux build and its tests
# do without it.
if $windows; then
  packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
    # Wine's own faces: its symbol.ttf goes into the test prefix
    # (tests/windows/prefix_fonts.sh), as Windows has Symbol
    fonts-wine
    # the installer (wixl builds it, msibuild sets its language, msiinfo
    # reads it back)
    msitools wixl)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests are configured once their packages are there; a build made for
# running alone gets them the first time the tests are asked for.
build_type="${KALMIRA_BUILD_TYPE:-RelWithDebInfo}"
if $tests; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DBUILD_TESTING=ON -DKALMIRA_BENCHMARKS=ON >/dev/null
  cmake --build build --parallel "$(nproc)"
else
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DBUILD_TESTING=OFF -DKALMIRA_BENCHMARKS=OFF >/dev/null
  fi
  cmake --build build --parallel "$(nproc)" --target kalmira kalmira-calc
fi
