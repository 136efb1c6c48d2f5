#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as a distribution does: the source package from a copy of the
# repository's files, then, with debhelper (debian/rules), the binary package and its debugging
# symbols, built with the distribution's flags; lintian then checks them all.
# Usage: scripts/deb.sh [OUTDIR]   (default build-deb)
# Everything it makes stays in OUTDIR: the unpacked source tree, kelvoran_VERSION.dsc and .tar.xz,
# the .deb files, .buildinfo and .changes, build.log and lintian.log. A compiler warning, or an
# error or warning of lintian, fails the script.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-build-deb}")
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
tree=$out/kelvoran-$version
mkdir -p "$out"
rm -rf "$tree" "$out"/kelvoran_* "$out"/kelvoran-dbgsym_* "$out"/build.log "$out"/lintian.log
mkdir -p "$tree"

# The repository's files as they are in the working tree (a file not yet committed too, but
# nothing git ignores), or the whole tree but the build folders where there is no git.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$tree"
else
  tar -C "$source" --exclude='./build*' -cf - . | tar -xf - -C "$tree"
fi
# Every file dated as the changelog's last entry, which is also the build's SOURCE_DATE_EPOCH:
# two builds of the same files make the same packages, whenever they were checked out.
epoch=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)
find "$tree" -exec touch -h -d "@$epoch" {} +

if ! (cd "$tree" && dpkg-buildpackage -us -uc -j"${KELVORAN_JOBS:-4}") >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "deb.sh: the package build failed; see $out/build.log" >&2
  exit 1
fi
if grep -n 'warning:' "$out/build.log" >&2; then
  echo "deb.sh: the package build warns; see $out/build.log" >&2
  exit 1
fi
changes=$out/kelvoran_${version}_${arch}.changes
if ! lintian --pedantic --fail-on error,warning "$changes" >"$out/lintian.log" 2>&1; then
  cat "$out/lintian.log" >&2
  echo "deb.sh: lintian finds fault with the packages; see $out/lintian.log" >&2
  exit 1
fi
cat "$out/lintian.log"
ls "$out"/kelvoran_"$version".dsc "$out"/kelvoran_"$version".tar.* "$out"/kelvoran_"${version}"_"$arch".deb \
  "$out"/kelvoran-dbgsym_"${version}"_"$arch".deb
