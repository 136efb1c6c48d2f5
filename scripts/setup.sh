#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building and running Kelvoran need; with --test, also those
# that testing, benchmarking and packaging it need; with --fuzz, the compiler that builds the
# fuzz programs (`make fuzz`), which nothing else needs.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # toolkit, sound and question bank
  qt6-base-dev libpulse-dev libsqlite3-dev mdbtools-dev
  # the bank tool's workbooks: zip archives (.xlsx, .ods) and Excel 97-2003 files (.xls)
  libzip-dev libfreexl-dev
  # what the program loads at run time: Qt's plugins, and PulseAudio's client library for sound
  qt6-qpa-plugins libpulse0
  # fonts standing in for the design's fonts
  fonts-liberation2 fonts-comic-neue fonts-ocr-b fonts-quicksand fonts-cabin fonts-wine fonts-dejavu-core
)
test_packages=(
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev sqlite3
  # the layout check of .ci/run
  clang-format git
  # a real window, clicks, screenshots and a null audio sink for the end-to-end tests
  xvfb xauth xdotool imagemagick x11-utils dbus dbus-x11 pulseaudio pulseaudio-utils sox strace
  # the window soak: clicks, keys and _NET_WM_PING from Python
  python3-xlib
  # reading the real window through the accessibility bus
  python3 python3-pyatspi at-spi2-core
  # the install: the freedesktop validators, the manual, the icons' sources, the Debian package
  desktop-file-utils appstream man-db groff-base librsvg2-bin dpkg-dev
  # the Debian source package and its checks; autopkgtest runs the package's own tests
  # (debian/tests) on this machine, which need nothing the lines above do not install
  debhelper lintian autopkgtest
  # a dark desktop theme, and a Wayland compositor with Qt's Wayland platform
  qt6ct weston qt6-wayland
)

case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  # clang 14 cannot compile std::expected with g++ 12's library; clang 16 can.
  --fuzz) packages+=(clang-16 libclang-rt-16-dev) ;;
  *)
    echo "usage: scripts/setup.sh [--test | --fuzz]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
