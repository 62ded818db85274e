#!/usr/bin/env bash
# Builds the site into OUT (default build/web/site): index.html, its style,
# its script and the core compiled to WebAssembly with the software model of
# the extended format, the WebAssembly inside the script so that the page
# works opened from the disk as well as from any static server.
#
#   web/build.sh [OUT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${1:-$root/build/web/site}
obj=$(dirname "$out")/obj
mkdir -p "$out" "$obj"
# Debian's emscripten finds its node modules (acorn) only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# C++ exceptions are WebAssembly exceptions: thrown and caught inside the
# module. Emscripten's default, exceptions emulated in JavaScript, routes every
# call that may throw through a JavaScript trampoline and costs twice the time
# per conversion. Browsers have had them since 2021 (Chromium 95, Firefox 100,
# Safari 15.2), Node since 17.
flags=(-std=c++20 -O2 -fwasm-exceptions -include "$here/compat/bit_cast.h" -DVALUTRIX_EXTENDED_SOFT=1 -I"$root")
# Objects compiled with other flags are compiled again.
stamp=$obj/flags
if [ "$(cat "$stamp" 2>/dev/null)" != "${flags[*]}" ]; then
  rm -f "$obj"/*.o
  printf '%s' "${flags[*]}" >"$stamp"
fi
objects=()
for src in "$root"/core/*.cpp "$here/binding.cpp"; do
  o=$obj/$(basename "${src%.cpp}").o
  if [ ! -e "$o" ] || [ "$src" -nt "$o" ] || [ -n "$(find "$root/core" "$here"/*.h "$here/compat" -name '*.h' -newer "$o" -print -quit)" ]; then
    em++ "${flags[@]}" -c "$src" -o "$o"
  fi
  objects+=("$o")
done
em++ -O2 -fwasm-exceptions "${objects[@]}" -o "$out/valutrix-core.js" \
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=ValutrixCore \
  -sENVIRONMENT=web,node -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 \
  -sEXPORTED_FUNCTIONS=_vx_input,_vx_convert,_vx_outcome_size,_malloc,_free \
  -sEXPORTED_RUNTIME_METHODS=HEAPU8
# The WebAssembly is a data: address inside the script. Emscripten 3.1.6
# fetches it from there, which the page's Content-Security-Policy refuses (it
# lets the page fetch nothing); decoding it in place needs no fetch at all.
python3 - "$out/valutrix-core.js" <<'PY'
import sys
path = sys.argv[1]
code = open(path, encoding="utf-8").read()
old = 'if(!wasmBinary&&(ENVIRONMENT_IS_WEB||ENVIRONMENT_IS_WORKER)){'
if code.count(old) != 1:
    sys.exit("web/build.sh: the loader of valutrix-core.js is not the expected one")
code = code.replace(old, 'if(!wasmBinary&&!isDataURI(wasmBinaryFile)&&(ENVIRONMENT_IS_WEB||ENVIRONMENT_IS_WORKER)){')
open(path, "w", encoding="utf-8").write(code)
PY
cp "$here/index.html" "$here/page.css" "$here/page.js" "$out/"
tools=$(dirname "$out")/node
mkdir -p "$tools"
cp "$out/valutrix-core.js" "$here/convert-lines.js" "$tools/"
cp "$here/valutrix-convert-node.sh" "$tools/valutrix-convert"
echo "web: the site is in $out ($(du -cb "$out"/* | tail -1 | cut -f1) bytes)"
