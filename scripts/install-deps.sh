#!/usr/bin/env bash
# Installs the Debian packages that building, testing and trying Valutrix need,
# and only those that are missing. A second run installs nothing.
#   scripts/install-deps.sh [build|test|gui|all|cross]   (default: all)
# cross: what the ARM64 cross build and its run under qemu-user need too
# (make test-arm64).
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
            libgtest-dev libgmock-dev libbenchmark-dev)
test_pkgs=(xvfb xauth locales desktop-file-utils appstream valgrind groff-base)
gui_pkgs=(xdotool xclip x11-utils imagemagick dbus-daemon at-spi2-core
          libglib2.0-bin openbox python3 hyperfine mawk)
# The ARM64 cross compiler, qemu-user to run its programs, and GoogleTest's
# sources to build for that target.
cross_pkgs=(g++-aarch64-linux-gnu qemu-user googletest)

case "${1:-all}" in
  build) want=("${build_pkgs[@]}") ;;
  test)  want=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
  gui|all) want=("${build_pkgs[@]}" "${test_pkgs[@]}" "${gui_pkgs[@]}") ;;
  cross) want=("${build_pkgs[@]}" "${test_pkgs[@]}" "${cross_pkgs[@]}") ;;
  *) echo "usage: $0 [build|test|gui|all|cross]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests compare Italian and English number conventions, and Pashto's, whose
# decimal separator takes two bytes in UTF-8; a fresh machine has none of them.
need_locales=()
for l in it_IT en_US ps_AF; do
  locale -a 2>/dev/null | grep -qi "^${l}\.utf-\?8$" || need_locales+=("$l")
done
if ((${#need_locales[@]})); then
  echo "install-deps: generating locales ${need_locales[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  for l in "${need_locales[@]}"; do
    "${sudo[@]}" sed -i "s/^# *\(${l}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${l}\.UTF-8 UTF-8" /etc/locale.gen || echo "${l}.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo[@]}" locale-gen >/dev/null
fi
