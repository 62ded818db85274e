#!/usr/bin/env bash
# Runs the window program as a native Wayland client of a private headless
# weston and checks, in the client's protocol log, what the desktop relies
# on: the window's title, an application id equal to the desktop entry's
# name (so that the desktop finds the entry and its icon), and a fixed size
# (equal minimum and maximum). Then ends the program and the compositor.
#   wayland_client_test.sh PROGRAM DESKTOP_ENTRY TITLE   (WESTON=path overrides weston)
# Needs no display: weston's headless back end draws nowhere, and DISPLAY is
# cleared so that Qt cannot fall back to X11.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 PROGRAM DESKTOP_ENTRY TITLE" >&2
  exit 2
fi
program=$1
desktop_entry=$2
title=$3
app_id=$(basename "$desktop_entry" .desktop)

fail() {
  echo "FAIL: $*" >&2
  for log in weston client; do
    if [ -s "$runtime/$log.log" ]; then
      echo "---- $log log (last lines) ----" >&2
      tail -n 40 "$runtime/$log.log" >&2
    fi
  done
  exit 1
}

# Polls COMMAND every 50 ms for up to SECONDS.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 20))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

alive() { kill -0 "$1" 2>/dev/null; }

weston_pid=
client_pid=
runtime=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-wayland.XXXXXX")
chmod 700 "$runtime"
# Whatever is still running at the end is asked to stop, then killed.
cleanup() {
  for pid in $client_pid $weston_pid; do
    kill -TERM "$pid" 2>/dev/null || continue
    wait_for 5 eval "! alive $pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$runtime"
}
trap cleanup EXIT

unset DISPLAY WAYLAND_SOCKET
export XDG_RUNTIME_DIR=$runtime
export WAYLAND_DISPLAY=valutrix-test
export LC_ALL=C.UTF-8

# As root weston needs no extra flag on the headless back end: it opens no
# seat, no tty and no DRM device. --no-config keeps the user's weston.ini
# out; --idle-time=0 keeps the output from blanking during the run.
"${WESTON:-weston}" --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --no-config \
       --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
socket_ready() { [ -S "$runtime/$WAYLAND_DISPLAY" ] || ! alive "$weston_pid"; }
wait_for 10 socket_ready || fail "weston made no socket within 10 s"
alive "$weston_pid" || fail "weston ended at start-up"

: >"$runtime/client.log"
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" \
  >"$runtime/client.out" 2>"$runtime/client.log" &
client_pid=$!

# Shown means: the client acknowledged the compositor's configuration of the
# window's surface and then attached a buffer with the window's contents to
# that same surface.
shown() {
  ! alive "$client_pid" ||
    awk 'match($0, /-> xdg_wm_base@[0-9]+\.get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
           split(substr($0, RSTART, RLENGTH), ids, "@")
           xdg = ids[3] + 0; surface = ids[4] + 0
         }
         xdg && index($0, "-> xdg_surface@" xdg ".ack_configure(") { acked = 1 }
         acked && index($0, "-> wl_surface@" surface ".attach(wl_buffer@") { found = 1 }
         END { exit !found }' "$runtime/client.log"
}
wait_for 30 shown || fail "the window was not shown within 30 s"
alive "$client_pid" || fail "the program ended before its window was shown"

log=$runtime/client.log
grep -q -- '-> wl_registry@[0-9]*\.bind([0-9]*, "xdg_wm_base"' "$log" ||
  fail "the program did not bind xdg_wm_base: not a native Wayland client"

toplevels=$(grep -c -- '\.get_toplevel(new id xdg_toplevel@' "$log" || true)
[ "$toplevels" -eq 1 ] || fail "expected one toplevel window, the program made $toplevels"
toplevel=$(grep -o -- 'get_toplevel(new id xdg_toplevel@[0-9]*' "$log" | grep -o '[0-9]*$')

# The last value that the client sent for REQUEST on the toplevel, without
# the parentheses.
last_request() {
  sed -n "s/.*-> xdg_toplevel@$toplevel\\.$1(\\(.*\\))\$/\\1/p" "$log" | tail -n 1
}

sent_title=$(last_request set_title)
[ "$sent_title" = "\"$title\"" ] ||
  fail "set_title sent ${sent_title:-nothing}, expected \"$title\""

sent_app_id=$(last_request set_app_id)
[ "$sent_app_id" = "\"$app_id\"" ] ||
  fail "set_app_id sent ${sent_app_id:-nothing}, expected \"$app_id\" (the desktop entry's name)"

min_size=$(last_request set_min_size)
max_size=$(last_request set_max_size)
[[ "$min_size" =~ ^[1-9][0-9]*,\ [1-9][0-9]*$ ]] ||
  fail "set_min_size sent '${min_size}', expected a width and a height"
[ "$min_size" = "$max_size" ] ||
  fail "the window's size is not fixed: minimum ($min_size), maximum (${max_size:-none})"

# The end of a session: SIGTERM. The program ends through its event loop
# with status 0; being killed by the signal, a crash, an abort or an error
# status fails.
kill -TERM "$client_pid"
ended() { ! alive "$client_pid"; }
wait_for 10 ended || fail "the program was still running 10 s after SIGTERM"
status=0
wait "$client_pid" || status=$?
client_pid=
case $status in
  0) ;;
  *) fail "the program ended with status $status after SIGTERM" ;;
esac

alive "$weston_pid" || fail "weston ended while the program ran"
kill -TERM "$weston_pid"
wait "$weston_pid" || fail "weston ended with status $? on SIGTERM"
weston_pid=

echo "PASS: $program on Wayland: title \"$title\", app id \"$app_id\", fixed size $min_size"
