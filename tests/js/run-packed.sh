#!/usr/bin/env bash
# Installs the packed npm package into a scratch project, the way its users
# get it, and runs the package's tests there with node --test.
#   run-packed.sh TARBALL CONVERT VERSION [WORK]
set -euo pipefail
tarball=$(realpath "$1") convert=$(realpath "$2") version=$3
here=$(cd "$(dirname "$0")" && pwd)
work=${4:-$(dirname "$tarball")/scratch}
rm -rf "$work"
mkdir -p "$work/test"
cd "$work"
echo '{ "name": "valutrix-scratch", "private": true, "type": "module" }' >package.json
# The package has no dependencies: the install needs no registry.
npm install --offline --no-audit --no-fund --loglevel=error "$tarball"
cp "$here/valutrix.test.js" test/
VALUTRIX_CONVERT=$convert VALUTRIX_VERSION=$version \
  VALUTRIX_REFERENCE_CASES=$here/../lib/reference-cases.txt node --test test/
