#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the desktop icons in hicolor's sizes: 16 and 32 from the hand-drawn window icons, the
# rest from the scalable drawing. With --check, renders into a scratch folder and fails if the
# committed icons differ from what their sources give.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
assets=$(dirname "$here")
out=$here
check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

for size in 16 22 24 32 48 64 128 256; do
  png="$out/$size.png"
  case $size in
    16 | 32) convert "$assets/icon$size.xpm" -strip "PNG32:$png" ;;
    *) rsvg-convert --width "$size" --height "$size" "$assets/kelvoran.svg" -o "$png" ;;
  esac
done

if $check; then
  status=0
  for size in 16 22 24 32 48 64 128 256; do
    committed="$here/$size.png"
    geometry=$(identify -format '%wx%h' "$committed")
    if [ "$geometry" != "${size}x${size}" ]; then
      echo "FAIL: $committed is $geometry, not ${size}x${size}"
      status=1
      continue
    fi
    # Pixels that differ noticeably in any channel, transparency included.
    differing=$(compare -metric AE -fuzz 2% "$committed" "$out/$size.png" null: 2>&1 || true)
    if [ "$differing" != "0" ]; then
      echo "FAIL: $committed differs from its source in $differing pixels; run assets/icons/render.sh"
      status=1
    else
      echo "ok: $size.png is the render of its source"
    fi
  done
  exit $status
fi
