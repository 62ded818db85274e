#!/usr/bin/env bash
# Checks the Debian packages that scripts/build-deb.sh made in DIR (default
# build/deb): lintian finds no error and no warning; the control fields are
# right (version, the split of dependencies); both packages install into a
# scratch root with dpkg, each file where the desktop looks for it and owned
# by the right package; the installed converter converts and the installed
# window runs as a Wayland client; programs built against the installed
# library (C with pkg-config, CMake with find_package, Python) convert; and a
# purge leaves nothing behind.
#   tests/package/test-deb.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=$(realpath "${1:-build/deb}")

. tests/package/scratch-root.sh
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
desktop_entries=(data/*.desktop)
[ ${#desktop_entries[@]} -eq 1 ] || { echo "data/ should hold one desktop entry" >&2; exit 1; }
app_id=$(basename "${desktop_entries[0]}" .desktop)

window_deb=$dir/valutrix_${version}_${arch}.deb
convert_deb=$dir/valutrix-convert_${version}_${arch}.deb
# The library, its development files and its Python module.
library_debs=("$dir/libvalutrix1_${version}_${arch}.deb" "$dir/libvalutrix-dev_${version}_${arch}.deb"
              "$dir/python3-valutrix_${version}_${arch}.deb")
library_packages=(libvalutrix1 libvalutrix-dev)
# python3-valutrix byte-compiles its module in its maintainer scripts
# (py3compile, py3clean), which a scratch root without Python cannot run:
# it is unpacked apart, its scripts checked for those calls.
python_deb=${library_debs[2]}
changes=$dir/valutrix_${version}_${arch}.changes
for f in "$window_deb" "$convert_deb" "${library_debs[@]}" "$changes"; do
  [ -f "$f" ] || { echo "missing $f: run make deb first" >&2; exit 1; }
done

section "lintian"
# Every tag is shown; errors and warnings fail. The packages of the changes
# file are checked together, the debug-symbol packages with them.
lintian --display-level '>=pedantic' --fail-on error,warning "$changes" ||
  problem "lintian reports errors or warnings (above)"

section "control fields"
for deb in "$window_deb" "$convert_deb" "${library_debs[@]}"; do
  [ "$(field "$deb" Version)" = "$version" ] ||
    problem "$(basename "$deb"): version $(field "$deb" Version), the project is $version"
done
# The window's libraries come from the shared-library tools, and Qt is among
# them; the converter must not need Qt in any form.
field "$window_deb" Depends | grep -q 'libqt6widgets6' ||
  problem "valutrix does not depend on libqt6widgets6: $(field "$window_deb" Depends)"
field "$window_deb" Recommends | grep -qw 'qt6-wayland' ||
  problem "valutrix does not recommend qt6-wayland"
if field "$convert_deb" Depends | grep -qi 'qt'; then
  problem "valutrix-convert depends on Qt: $(field "$convert_deb" Depends)"
fi
# The library needs no Qt either; its users depend on it through its symbols.
for deb in "${library_debs[@]}"; do
  if field "$deb" Depends | grep -qi 'qt'; then
    problem "$(basename "$deb") depends on Qt: $(field "$deb" Depends)"
  fi
done
field "${library_debs[1]}" Depends | grep -q "libvalutrix1 (= $version)" ||
  problem "libvalutrix-dev does not depend on libvalutrix1 (= $version): $(field "${library_debs[1]}" Depends)"
field "${library_debs[2]}" Depends | grep -q 'libvalutrix1 (>= ' ||
  problem "python3-valutrix does not depend on libvalutrix1: $(field "${library_debs[2]}" Depends)"
field "${library_debs[2]}" Depends | grep -q 'python3' ||
  problem "python3-valutrix does not depend on python3: $(field "${library_debs[2]}" Depends)"
dpkg-deb --ctrl-tarfile "${library_debs[0]}" | tar -tf - | grep -q '^./symbols$' ||
  problem "libvalutrix1 has no symbols file"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
scratch_root "$scratch"

section "install into $root"
dpkg_root_install "$convert_deb" "$window_deb" "${library_debs[0]}" "${library_debs[1]}"
for pkg in valutrix valutrix-convert "${library_packages[@]}"; do
  status=$(dpkg-query --admindir="$admin" -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = installed ] || problem "$pkg is '$status' after the install, not installed"
done

# Each file the desktop or the shell looks for, and the package that owns it.
expected=(
  "valutrix-convert usr/bin/valutrix-convert"
  "valutrix-convert usr/share/man/man1/valutrix-convert.1.gz"
  "valutrix usr/bin/valutrix"
  "valutrix usr/share/man/man1/valutrix.1.gz"
  "valutrix usr/share/applications/$app_id.desktop"
  "valutrix usr/share/metainfo/$app_id.metainfo.xml"
  "valutrix usr/share/icons/hicolor/scalable/apps/$app_id.svg"
)
expected+=(
  "libvalutrix1 usr/lib/$multiarch/libvalutrix.so.1"
  "libvalutrix-dev usr/lib/$multiarch/libvalutrix.so"
  "libvalutrix-dev usr/lib/$multiarch/libvalutrix.a"
  "libvalutrix-dev usr/include/valutrix.h"
  "libvalutrix-dev usr/lib/$multiarch/pkgconfig/valutrix.pc"
  "libvalutrix-dev usr/lib/$multiarch/cmake/Valutrix/ValutrixConfig.cmake"
)
for size in 16 32 64 128 256; do
  expected+=("valutrix usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
check_owned "${expected[@]}"
for program in valutrix valutrix-convert; do
  [ -x "$root/usr/bin/$program" ] || problem "/usr/bin/$program is not executable"
done

# The installed desktop entry starts the installed program and names the
# installed icon.
entry=$root/usr/share/applications/$app_id.desktop
if [ -f "$entry" ]; then
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$root/usr/bin/$exec_program" ] ||
    problem "the desktop entry starts '$exec_program', which is not in /usr/bin"
  [ "$icon" = "$app_id" ] || problem "the desktop entry's icon is '$icon', not $app_id"
fi

section "installed valutrix-convert"
convert=$root/usr/bin/valutrix-convert
if [ -x "$convert" ]; then
  if readelf -d "$convert" | grep -i 'NEEDED.*qt'; then
    problem "the installed valutrix-convert links Qt"
  fi
  # name | command | expected standard output | expected exit status
  check_run() {
    local name=$1 input=$2 want_out=$3 want_status=$4
    shift 4
    local out status=0
    out=$(printf '%b' "$input" | "$@" 2>"$scratch/stderr") || status=$?
    if [ "$out" != "$(printf '%b' "$want_out")" ] || [ "$status" -ne "$want_status" ]; then
      problem "$name: exit $status, output:"$'\n'"$out"$'\n'"stderr: $(cat "$scratch/stderr")"
    else
      echo "ok: $name"
    fi
  }
  check_run "version" "" "valutrix-convert (Valutrix) $version" 0 "$convert" --version
  check_run "euro to lire, C locale" "" "96814\n290440\n1007" 0 \
    env LC_ALL=C "$convert" --to-lire 50 150 0.52
  check_run "lire to euro, Italian locale, from standard input" "10000\n1000\n-1000\n" \
    "5,16\n0,52\n-0,52" 0 env LC_ALL=it_IT.UTF-8 "$convert" --to-euro
  check_run "an amount that is not a number" "10000\nabc\n1000\n" "5.16\n\n0.52" 1 \
    env LC_ALL=C "$convert" --to-euro
  grep -qx "valutrix-convert: line 2: 'abc' is not a valid floating point value." \
    "$scratch/stderr" || problem "no error line for 'abc': $(cat "$scratch/stderr")"
  check_run "no direction" "" "" 2 "$convert" 1000
fi

section "installed library, its development files and its Python module"
# A program of each kind, built against the scratch root's files alone: C
# through pkg-config, CMake through find_package, and Python's import.
libdir=$root/usr/lib/$multiarch
tests/lib/check-consumers.sh --installed "$root/usr" "$libdir" "$scratch/consumers" "$PWD/tests/lib" cc "$version" ||
  problem "a program built against the installed library failed (above)"
python_check='
import decimal, valutrix
assert valutrix.__version__ == "'"$version"'", valutrix.__version__
assert valutrix.convert("2000", "BGN", "EUR", rounding="up") == "1022.59"
assert valutrix.convert(decimal.Decimal("150"), "EUR", "ITL", mode="legacy") == decimal.Decimal("290440")
batch = valutrix.convert_many(["100", "abc"], "bgn", "eur")
assert batch.results == ["51.13", None] and batch.failures[0][0] == 1, batch
print("ok: the installed Python module converts")
'
python_root=$scratch/python3-valutrix
dpkg-deb -x "$python_deb" "$python_root"
python_module=$(cd "$python_root" && find usr -name '_valutrix.cpython-*.so')
[ -f "$python_root/usr/lib/python3/dist-packages/valutrix/__init__.py" ] && [ -n "$python_module" ] ||
  problem "python3-valutrix lacks the module: $(cd "$python_root" && find usr -type f)"
dpkg-deb --ctrl-tarfile "$python_deb" | tar -xOf - ./postinst | grep -q 'py3compile -p python3-valutrix' ||
  problem "python3-valutrix does not byte-compile its module when configured"
env -i PATH=/usr/bin:/bin PYTHONPATH="$python_root/usr/lib/python3/dist-packages" LD_LIBRARY_PATH="$libdir" \
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "$python_check" || problem "the installed Python module failed"

# The manual pages are in the compressed form man reads, and format cleanly.
for page in valutrix-convert valutrix; do
  gz=$root/usr/share/man/man1/$page.1.gz
  [ -f "$gz" ] || continue
  warnings=$(zcat "$gz" | LC_ALL=C.UTF-8 groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || problem "the installed $page(1) gives groff warnings: $warnings"
  zcat "$gz" | grep -q "^\\.TH $(echo "$page" | tr a-z A-Z) 1 " ||
    problem "the installed $page(1) has no title line"
done

section "installed valutrix on Wayland"
if [ -x "$root/usr/bin/valutrix" ]; then
  tests/wayland/wayland_client_test.sh "$root/usr/bin/valutrix" "$entry" "Valutrix con VCL" ||
    problem "the installed window did not run as a Wayland client"
fi

section "purge"
dpkg_root_purge valutrix valutrix-convert "${library_packages[@]}"
for pkg in valutrix valutrix-convert "${library_packages[@]}"; do
  status=$(dpkg-query --admindir="$admin" -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] ||
    problem "$pkg is '$status' after the purge"
done
check_nothing_left
left=$(cd "$admin/info" && find . -name 'valutrix*' -o -name 'libvalutrix*' -o -name 'python3-valutrix*')
[ -z "$left" ] || problem "the purge left package records behind: $left"

# The database extensions' packages, in a scratch root of their own.
tests/package/test-deb-sql.sh "$dir" || problem "the database extensions' packages (above)"

if ((problems)); then
  echo "test-deb: $problems problem(s)" >&2
  exit 1
fi
echo "test-deb: the packages of $version build, pass lintian, install, work and purge cleanly"
