#!/usr/bin/env bash
# The shared library exports exactly the functions that valutrix.h declares
# with VALUTRIX_API, each under the version node VALUTRIX_1, and nothing else
# (no symbol of the core, of the C++ library or of a template).
#   check-exports.sh LIBRARY HEADER [NM]
# NM: the target's nm (a cross build's), by default nm.
set -euo pipefail
library=$1 header=$2 nm=${3:-nm}
declared=$(grep -o 'VALUTRIX_API[^;(]*\bvalutrix_[a-z_]*(' "$header" |
  sed 's/.*\b\(valutrix_[a-z_]*\)($/\1/' | LC_ALL=C sort)
exported=$("$nm" -D --defined-only "$library" | awk '{print $3}' | grep -vx 'VALUTRIX_1' | LC_ALL=C sort)
[ -n "$declared" ] || { echo "no VALUTRIX_API declaration found in $header"; exit 1; }
want=$(echo "$declared" | sed 's/$/@@VALUTRIX_1/')
if [ "$want" != "$exported" ]; then
  echo "the exported symbols differ from the header's (< header, > library):"
  diff <(echo "$want") <(echo "$exported") || true
  exit 1
fi
echo "$(echo "$declared" | wc -l) functions, all exported as VALUTRIX_1, nothing else"
