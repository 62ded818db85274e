#!/usr/bin/env bash
# Installs the Debian packages that a command of the Makefile needs, and only
# those that are missing; a second run installs nothing.
#
#   scripts/install-deps.sh COMMAND...
#
# COMMAND is one of: build (configure and compile, no more), run (build
# the program), test (build and run the tests), bench (build and run the
# benchmarks), gui (try the window by hand under a virtual display), deb
# (build and check the Debian packages), cross (cross-build for the other
# Debian architectures and run the tests there, under qemu-user), web (build
# the page and run its tests), format (check the C++ files against
# .clang-format), sql (build and test the PostgreSQL and SQLite extensions),
# all (everything above). Each needs the packages of the
# groups that its case below names.
set -euo pipefail

# Package groups. A new group is one array here and its name in the cases
# below.
group_build=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev)
# The Python module of the library (lib/python), for Debian's Python 3.
group_build+=(python3-dev pybind11-dev)
# The tests: GoogleTest and Qt Test, the validators of the install data, an
# X server for the program's start on a real display, and the locales whose
# number conventions they compare (see test_locales).
group_test=(libgtest-dev libgmock-dev locales desktop-file-utils appstream groff-base xvfb)
# The Python module's tests (pytest; NumPy for the arrays it converts).
group_test+=(python3-pytest python3-numpy)
# What the benchmark scripts call: Google Benchmark, python3 for the
# summaries, GNU time for peak memory, mawk as the batch baseline, Miller
# as the table baseline, taskset to pin the micro-benchmarks, Xvfb and
# libX11 for the start-up probe.
group_bench=(libbenchmark-dev python3 time mawk miller util-linux xvfb xauth libx11-6)
# Driving the real window under Xvfb by hand (input, screenshots, reading
# texts over the accessibility bus, an optional window manager).
group_gui=(python3 xvfb xauth xdotool xclip x11-utils imagemagick dbus-daemon
           at-spi2-core libglib2.0-bin openbox hyperfine)
# Qt's Wayland platform plugin, so that the window is a native client on a
# Wayland desktop; the tests run it under a headless weston.
group_wayland=(qt6-wayland)
group_weston=(weston)
# Building the Debian packages (make deb) and checking them (make test-deb,
# which also formats the installed manual pages). The package build needs no
# fakeroot: debian/control says Rules-Requires-Root: no.
group_deb=(build-essential debhelper dpkg-dev lintian groff-base)
# python3-valutrix: dh_python3 (dh-sequence-python3).
group_deb+=(dh-python)
# The format check of the C++ files (make format-check): the clang-format
# that .clang-format is written for, Debian 12's 14.
group_format=(clang-format)
# Debian's cross compilers for the architectures tested (arm64, i386, armhf,
# s390x, ppc64el, riscv64), qemu-user to run their programs, and GoogleTest's
# sources to build for those targets.
group_cross=(g++-aarch64-linux-gnu g++-i686-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu
             g++-powerpc64le-linux-gnu g++-riscv64-linux-gnu qemu-user googletest)

# The page: emscripten to build the core to WebAssembly, Node to run it and
# the browser tests (playwright-core comes from npm, web/package-lock.json),
# and the system's Chromium as their browser.
# Debian's npm only where no npm came with the installed nodejs (NodeSource's
# nodejs has its own and conflicts with Debian's).
group_web=(emscripten nodejs chromium python3)
command -v npm >/dev/null || group_web+=(npm)

# The database extensions (make sql, make test-sql): PGXS and the server
# headers of PostgreSQL 15 with its server, whose initdb and postgres the
# tests run, and pg_regress; SQLite's headers, its shell and Debian's Python
# for the SQLite tests; setpriv to run the server as nobody under root.
group_sql=(postgresql-server-dev-15 postgresql-15 libsqlite3-dev sqlite3 python3 util-linux)

# Locales that the tests use, listed in tests/locales.txt.
mapfile -t test_locales < <(grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/../tests/locales.txt")

usage() { echo "usage: $0 [build|run|test|bench|gui|deb|cross|web|format|sql|all]..." >&2; exit 2; }

groups=()
locales_wanted=()
(($#)) || set -- all
for command in "$@"; do
  case "$command" in
    build)     groups+=(build) ;;
    run)       groups+=(build wayland) ;;
    test)      groups+=(build test wayland weston); locales_wanted+=("${test_locales[@]}") ;;
    bench)     groups+=(build bench) ;;
    gui)       groups+=(build gui) ;;
    deb)       groups+=(build deb wayland weston sql) ;;
    cross)     groups+=(build test cross); locales_wanted+=("${test_locales[@]}") ;;
    web)       groups+=(build test web); locales_wanted+=("${test_locales[@]}") ;;
    format)    groups+=(format) ;;
    sql)       groups+=(build test sql) ;;
    all)       groups+=(build test bench gui wayland weston deb cross web format sql)
               locales_wanted+=("${test_locales[@]}") ;;
    *) usage ;;
  esac
done

want=()
for g in "${groups[@]}"; do
  declare -n group="group_$g"
  want+=("${group[@]}")
  unset -n group
done

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

missing=()
for p in $(printf '%s\n' "${want[@]}" | sort -u); do
  installed "$p" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locale names as `locale -a` lists them: it_IT.utf8.
present_locales() { locale -a 2>/dev/null | LC_ALL=C sort; }
has_locale() { present_locales | grep -qix "$1\.utf-\?8"; }

# Each missing locale is compiled into the archive on its own with localedef,
# which adds to the archive and leaves every other locale in it alone.
# (locale-gen would rebuild the whole archive from /etc/locale.gen and drop
# every locale that is not listed there.) The locale is also listed in
# /etc/locale.gen, so that a later locale-gen keeps it.
need_locales=()
for l in $(printf '%s\n' "${locales_wanted[@]}" | sort -u); do
  has_locale "$l" || need_locales+=("$l")
done
if ((${#need_locales[@]})); then
  echo "install-deps: generating locales ${need_locales[*]}"
  before=$(present_locales)
  for l in "${need_locales[@]}"; do
    "${sudo[@]}" localedef -i "$l" -f UTF-8 "$l.UTF-8"
    if [ -f /etc/locale.gen ] && ! grep -q "^${l}\.UTF-8 UTF-8" /etc/locale.gen; then
      echo "${l}.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  lost=$(LC_ALL=C comm -23 <(echo "$before") <(present_locales))
  if [ -n "$lost" ]; then
    echo "install-deps: locales lost while generating: $lost" >&2
    exit 1
  fi
  for l in "${need_locales[@]}"; do
    has_locale "$l" || { echo "install-deps: locale $l.UTF-8 was not generated" >&2; exit 1; }
  done
fi
