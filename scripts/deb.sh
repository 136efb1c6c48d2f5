#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as a packager would: a fresh Release build with the distribution's
# flags, prefix /usr, no tests nor benchmarks; CPack then makes kelvoran_VERSION_ARCH.deb.
# Usage: scripts/deb.sh [OUTDIR]   (default build-deb; its build folder is OUTDIR/build)
# The build's output is kept in OUTDIR/build.log; a warning fails the script.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-build-deb}")
build=$out/build
rm -rf "$build"
mkdir -p "$build"

eval "$(dpkg-buildflags --export=sh)"
# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS; debhelper passes them on the same way.
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
{
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKELVORAN_TESTS=OFF -DKELVORAN_BENCH=OFF
  cmake --build "$build" --parallel "${KELVORAN_JOBS:-8}"
} >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log" >&2
  echo "deb.sh: the build failed; see $out/build.log" >&2
  exit 1
}
if grep -n 'warning:' "$out/build.log" >&2; then
  echo "deb.sh: the Release build warns; see $out/build.log" >&2
  exit 1
fi
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log" >&2
  exit 1
}
rm -rf "$out/_CPack_Packages"
ls "$out"/kelvoran_*.deb
