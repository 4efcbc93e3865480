#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds Kalmira into build/. Safe to run again and again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build
  libgtest-dev libbenchmark-dev
  # the accuracy tests' exact reference (tests only, the program does not use it)
  libmpfr-dev pkg-config
  qt6-base-dev qt6-qpa-plugins fonts-liberation
  # the desktop test: a real X server, a window manager, a hand on the keys
  xvfb openbox xdotool x11-utils xclip imagemagick locales
  # fuzzing (libFuzzer), and checking the installation and the package
  clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev
)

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

# A German locale for the desktop test and the run script (comma separator).
if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi

build_type="${KALMIRA_BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build build --parallel "$(nproc)"
