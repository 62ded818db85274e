#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and builds two programs
# against the installed library, as its users do: lines.c with the C
# compiler and pkg-config's flags, and the CMake project of consumer/ with
# find_package(Valutrix). Both convert the same lines with the results of
# the library.
#   check-consumers.sh BUILD_DIR WORK SOURCE_DIR C_COMPILER
# or, for a library installed already (the Debian packages in a scratch
# root), with its prefix and library folder:
#   check-consumers.sh --installed PREFIX LIBDIR WORK SOURCE_DIR C_COMPILER VERSION
set -euo pipefail
if [ "$1" = --installed ]; then
  prefix=$2 libdir=$3 work=$4 source=$5 cc=$6 version=$7
  rm -rf "$work"
  mkdir -p "$work"
else
  build=$1 work=$2 source=$3 cc=$4
  version=$(cat "$build/lib/version.txt")
  prefix=$work/prefix
  rm -rf "$work"
  mkdir -p "$work"
  cmake --install "$build" --prefix "$prefix" >"$work/install.log"
  libdir=$(cd "$prefix" && dirname "$(find . -name 'libvalutrix.so.1' | head -1)")
  libdir=$prefix/${libdir#./}
fi

# The installed files of the library, in their places.
for f in "$prefix/include/valutrix.h" "$libdir/libvalutrix.so" "$libdir/libvalutrix.a" \
         "$libdir/pkgconfig/valutrix.pc" "$libdir/cmake/Valutrix/ValutrixConfig.cmake"; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done

input=$'10000\n9.68135\nabc\n'
want=$'5.16\n0.01'
check() {
  local name=$1
  shift
  local out status=0
  out=$(printf '%s' "$input" | env LD_LIBRARY_PATH="$libdir" "$@" 2>"$work/err") || status=$?
  if [ "$out" != "$want" ] || [ "$status" -ne 1 ] ||
     [ "$(cat "$work/err")" != "line 3: 'abc' is not a valid floating point value." ]; then
    echo "FAIL: $name: exit $status, output '$out', errors '$(cat "$work/err")'"
    exit 1
  fi
  echo "ok: $name"
}

export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion valutrix)" = "$version" ] ||
  { echo "FAIL: pkg-config gives version $(pkg-config --modversion valutrix)"; exit 1; }
# shellcheck disable=SC2046
"$cc" -std=c99 -D_POSIX_C_SOURCE=200809L -Wall -Wextra -Werror -o "$work/lines-pkg-config" \
  "$source/lines.c" $(pkg-config --cflags --libs valutrix)
check "pkg-config, shared" "$work/lines-pkg-config"
# shellcheck disable=SC2046
"$cc" -std=c99 -D_POSIX_C_SOURCE=200809L -o "$work/lines-static" "$source/lines.c" \
  $(pkg-config --cflags valutrix) "$libdir/libvalutrix.a" $(pkg-config --libs-only-l --static valutrix | sed 's/-lvalutrix//')
check "pkg-config, static" "$work/lines-static"
readelf -d "$work/lines-static" | grep -q 'libvalutrix' && { echo "FAIL: the static program needs libvalutrix"; exit 1; }

cmake -S "$source/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DVALUTRIX_LINES_SOURCE="$source/lines.c" >"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log"; exit 1; }
cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; exit 1; }
check "find_package(Valutrix)" "$work/consumer/lines"
