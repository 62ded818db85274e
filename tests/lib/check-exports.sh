#!/usr/bin/env bash
# The shared library exports exactly the functions that valutrix.h declares
# with VALUTRIX_API, each under its version node: the one the version script
# (lib/valutrix.map, beside the header) names it in, VALUTRIX_1 for the rest;
# the nodes themselves, and nothing else (no symbol of the core, of the C++
# library or of a template).
#   check-exports.sh LIBRARY HEADER [NM]
# NM: the target's nm (a cross build's), by default nm.
set -euo pipefail
library=$1 header=$2 nm=${3:-nm}
map=$(dirname "$header")/valutrix.map
declared=$(grep -o 'VALUTRIX_API[^;(]*\bvalutrix_[a-z_]*(' "$header" |
  sed 's/.*\b\(valutrix_[a-z_]*\)($/\1/' | LC_ALL=C sort)
[ -n "$declared" ] || { echo "no VALUTRIX_API declaration found in $header"; exit 1; }
# "name node" for each name the version script gives in full.
named=$(awk '/^[A-Z_0-9.]+ *\{/ {node = $1} /^ +valutrix_[a-z_]+;/ {sub(/;/, "", $1); print $1, node}' "$map")
nodes=$(awk '/^[A-Z_0-9.]+ *\{/ {print $1}' "$map" | LC_ALL=C sort)
want=$(for f in $declared; do
  node=$(echo "$named" | awk -v f="$f" '$1 == f {print $2}')
  echo "$f@@${node:-VALUTRIX_1}"
done | LC_ALL=C sort)
exported=$("$nm" -D --defined-only "$library" | awk '{print $3}' | LC_ALL=C sort)
functions=$(echo "$exported" | grep -v '^VALUTRIX_' || true)
versions=$(echo "$exported" | grep '^VALUTRIX_' | LC_ALL=C sort || true)
if [ "$want" != "$functions" ] || [ "$nodes" != "$versions" ]; then
  echo "the exported symbols differ from the header's and the version script's (< wanted, > library):"
  diff <(echo "$want"; echo "$nodes") <(echo "$functions"; echo "$versions") || true
  exit 1
fi
echo "$(echo "$declared" | wc -l) functions, each exported under its version node ($(echo $nodes)), nothing else"
