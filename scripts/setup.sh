#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds Kalmira into build/. Safe to run again and again.
# With --windows it also installs what scripts/test-windows.sh needs.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build
  libgtest-dev libbenchmark-dev
  # the accuracy tests' exact reference (tests only, the program does not use it)
  libmpfr-dev pkg-config
  qt6-base-dev qt6-qpa-plugins fonts-liberation
  # the desktop test: a real X server, a window manager, a hand on the keys
  xvfb openbox xdotool x11-utils xclip imagemagick
  # fuzzing (libFuzzer), and checking the installation and the package
  # (CPack's DEB generator needs file; lintian judges the package)
  clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file lintian
  # the exact oracle that writes tests/data/distribution_vectors.txt
  python3-gmpy2
)
# The Windows cross build, Wine and the installer tools, only for
# scripts/test-windows.sh: Wine is large, and the Linux build and its tests
# do without it.
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
    # Wine's own faces: Symbol and MS Sans Serif, which the window asks for
    fonts-wine
    # the installer (wixl builds it, msiinfo reads it back)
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

build_type="${KALMIRA_BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build build --parallel "$(nproc)"
