#!/usr/bin/env bash
# Builds the Debian packages valutrix and valutrix-convert from the working
# tree into OUT (default build/deb): the tree is copied to OUT/src, without
# the build folder and what git ignores, and dpkg-buildpackage runs there, so
# that the packages land in OUT and the source tree stays clean.
#   scripts/build-deb.sh [OUT]        JOBS=N sets the parallel build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/deb}")
jobs=${JOBS:-$(nproc)}

rm -rf "$out/src"
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
mkdir -p "$out/src"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new files as they are now, so uncommitted changes count;
  # files deleted but not yet committed are left out.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$out/src"
else
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$out/src"
fi

cd "$out/src"
dpkg-buildpackage -us -uc -b -j"$jobs"
cd "$out"
ls -1 ./*.deb
