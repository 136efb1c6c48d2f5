#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, running and testing Kelvoran needs.
# Safe to run again: packages already present are left alone. With --fuzz it adds the compiler
# that builds the fuzz programs (`make fuzz`), which nothing else needs.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # toolkit, sound and question bank
  qt6-base-dev libpulse-dev libsqlite3-dev sqlite3 mdbtools-dev
  # what the program loads at run time: Qt's plugins, and PulseAudio's client library for sound
  qt6-qpa-plugins libpulse0
  # the layout check of .ci/run
  clang-format git
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # fonts standing in for the design's fonts
  fonts-liberation2 fonts-comic-neue fonts-ocr-b fonts-quicksand fonts-cabin fonts-wine fonts-dejavu-core
  # a real window, clicks, screenshots and a null audio sink for the end-to-end tests
  xvfb xauth xdotool imagemagick x11-utils dbus dbus-x11 pulseaudio pulseaudio-utils sox
  # reading the real window through the accessibility bus
  python3 python3-pyatspi at-spi2-core
)

if [ "${1:-}" = "--fuzz" ]; then
  # clang 14 cannot compile std::expected with g++ 12's library; clang 16 can.
  packages+=(clang-16 libclang-rt-16-dev)
fi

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
