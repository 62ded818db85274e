#!/usr/bin/env bash
# Fails when a C++ file of the tree is out of .clang-format: every *.cpp, *.h
# and *.inc file outside build/, .git/ and node_modules/, checked with
# clang-format --dry-run --Werror, which names each file and line that would
# change. `clang-format -i FILE...` puts them right.
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null ||
  { echo "check-format: $clang_format is missing (scripts/install-deps.sh format)" >&2; exit 2; }

files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
  find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0 | LC_ALL=C sort -z)
((${#files[@]})) || { echo "check-format: no C++ files found" >&2; exit 2; }

if "$clang_format" --dry-run --Werror "${files[@]}"; then
  echo "check-format: ${#files[@]} files in .clang-format's style"
else
  echo "check-format: files out of .clang-format's style (above); clang-format -i puts them right" >&2
  exit 1
fi
