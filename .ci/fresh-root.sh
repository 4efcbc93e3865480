#!/usr/bin/env bash
# The README's test command as a new user meets it: a minimal Debian 12
# bootstrapped from the mirror this machine's apt uses, a clean clone of the
# project in it, and "bash scripts/test.sh" run there as root, with no
# DISPLAY and no LANG. Then the Debian package that run built is installed
# into a second, untouched copy of the same minimal system, where only the
# package's own dependencies come in, and checked there as installed
# (tests/package_check.sh --installed).
# Nothing is cached between runs: every run bootstraps and downloads anew,
# so a missing install step cannot hide. Everything is unmounted and removed
# on every way out.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /var/tmp/kalmira-fresh-root.XXXXXX)
base=$work/base         # the untouched system; the package is tested here
testroot=$work/test     # a copy; the test run builds here

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  mounted=()
}
# Processes the run left behind in a root (an X server of a failed test, say)
# would keep its /dev busy.
stop_leftovers() {
  local proc root
  for proc in /proc/[0-9]*; do
    root=$(readlink "$proc/root" 2>/dev/null) || continue
    case $root in "$work"/*) kill -9 "${proc#/proc/}" 2>/dev/null || true ;; esac
  done
}
# Never removes a tree that still has something mounted in it (a bound /dev
# would take the machine's device nodes with it).
remove_root() {
  if grep -q " $1/" /proc/mounts; then
    echo "fresh-root: mounts left under $1; not removing it" >&2
    return 1
  fi
  rm -rf --one-file-system "$1"
}
cleanup() {
  stop_leftovers
  unmount_all
  remove_root "$work" || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The Debian mirror of this machine's apt (deb822 or one-line sources).
mirror() {
  local uri
  uri=$(awk '/^URIs:/ {u = $2} /^Suites:/ && / bookworm( |$)/ {print u; exit}' \
          /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' \
                           /etc/apt/sources.list 2>/dev/null || true)
  echo "${uri:-http://deb.debian.org/debian}"
}

# A root ready to chroot into: kernel file systems, name resolution.
prepare() {
  local root=$1
  # One mount a line: a failed mount stops the script (set -e) instead of
  # letting the run go on without it.
  mount -t proc proc "$root/proc"
  mounted+=("$root/proc")
  mount -t sysfs sysfs "$root/sys"
  mounted+=("$root/sys")
  mount --bind /dev "$root/dev"
  mounted+=("$root/dev")
  # Mounts below the root's /dev must not show up in the machine's /dev.
  mount --make-rslave "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mounted+=("$root/dev/pts")
  mount -t tmpfs tmpfs "$root/dev/shm"
  mounted+=("$root/dev/shm")
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
}

# Runs a command in a root as a fresh login would have it: root's home, the
# standard PATH, no DISPLAY, no LANG or LC_*.
in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

timed() {  # label command...
  local start=$SECONDS
  "${@:2}"
  echo "fresh-root: $1 took $((SECONDS - start)) s" >&2
}

# The one tool of this machine's own the run needs beyond a Debian system's
# base: debootstrap, installed here when missing (CI's machine may be new).
if ! command -v debootstrap >/dev/null; then
  echo "fresh-root: installing debootstrap"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq debootstrap >/dev/null
fi

src=$(mirror)
echo "fresh-root: bootstrapping Debian 12 (minbase) from $src into $work"
timed debootstrap debootstrap --variant=minbase bookworm "$base" "$src" >"$work/debootstrap.log" \
  || { cat "$work/debootstrap.log" >&2; exit 1; }
cp -a "$base" "$testroot"

# 1. The new user's test run, on a clean clone.
prepare "$testroot"
git clone --quiet "$project" "$testroot/root/kalmira"
timed "bash scripts/test.sh" in_root "$testroot" bash -c 'cd /root/kalmira && bash scripts/test.sh'
deb=$(ls "$testroot"/root/kalmira/build/package/kalmira_*_amd64.deb)
cp "$deb" "$base/root/"
stop_leftovers
unmount_all
remove_root "$testroot"

# 2. The package alone on the untouched system: installed as a user would
# (with its recommendations), plus the tools that drive the check.
prepare "$base"
git clone --quiet "$project" "$base/root/kalmira"
timed "package installation" in_root "$base" bash -c '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq /root/'"$(basename "$deb")"' >/dev/null
  apt-get install -y -qq --no-install-recommends xvfb openbox xdotool xclip >/dev/null'
timed "installed package check" in_root "$base" bash /root/kalmira/tests/package_check.sh --installed
