#!/usr/bin/env python3
"""Start-up time and peak memory of Qt programs under a private Xvfb.

    startup_probe.py [--runs N] [--settle S] [--env K=V ...] NAME=EXE [NAME=EXE ...]

For each run and each program (the programs take turns, so a drift of the
machine's speed hits them alike): start the program, wait for the MapNotify
of its first top-level window on the root window (the X server tells us the
moment it maps, no polling) and take the CPU time its threads have used by
then, wait `settle` seconds more for the first paint,
read VmHWM and VmRSS from /proc, end the program. The first run of each
program warms the caches (fontconfig, the dynamic loader's) and is not
counted. Prints one line per run and then medians; with --json, a JSON
summary on the last line.

Only the Python standard library: libX11 is reached through ctypes.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XEvent(ctypes.Structure):
    # XEvent is a union padded to 24 longs; only the XMapEvent fields are read.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int),
                ("pad", ctypes.c_long * 18)]


def load_xlib():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def start_xvfb(logf):
    """Xvfb on the first free display; returns (process, display number)."""
    rfd, wfd = os.pipe()
    p = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x1024x24",
                          "-nolisten", "tcp", "-noreset"],
                         pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=logf,
                         stderr=logf, start_new_session=True)
    os.close(wfd)
    buf = b""
    deadline = time.monotonic() + 15
    while b"\n" not in buf and time.monotonic() < deadline and p.poll() is None:
        r, _, _ = select.select([rfd], [], [], 0.1)
        if r:
            chunk = os.read(rfd, 64)
            if not chunk:
                break
            buf += chunk
    os.close(rfd)
    if b"\n" not in buf:
        end(p)
        raise SystemExit("startup_probe: Xvfb did not start")
    return p, int(buf.strip())


def end(p):
    """Ends a process we started (a session leader) and its group, by its id."""
    if p is None or p.poll() is not None:
        return
    try:
        os.killpg(p.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        p.wait(3)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()


def memory_kb(pid):
    vals = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key = line.split(":")[0]
            if key in ("VmHWM", "VmRSS"):
                vals[key] = int(line.split()[1])
    return vals


def cpu_ms(pid):
    """CPU time so far of every thread of pid, in ms (schedstat, ns resolution)."""
    total = 0
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        return float("nan")
    return total / 1e6


def measure(xlib, dpy, root, exe, env, settle, timeout=20.0):
    xlib.XSelectInput(dpy, root, SUBSTRUCTURE_NOTIFY_MASK)
    xlib.XSync(dpy, 1)  # drop whatever was queued before this run
    fd = xlib.XConnectionNumber(dpy)
    ev = XEvent()
    t0 = time.perf_counter()
    p = subprocess.Popen([exe], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    try:
        mapped = None
        deadline = time.monotonic() + timeout
        while mapped is None:
            while xlib.XPending(dpy):
                xlib.XNextEvent(dpy, ctypes.byref(ev))
                if ev.type == MAP_NOTIFY and not ev.override_redirect:
                    mapped = time.perf_counter() - t0
                    cpu = cpu_ms(p.pid)
                    break
            if mapped is not None:
                break
            if p.poll() is not None:
                raise RuntimeError("%s exited with %s before mapping a window" % (exe, p.returncode))
            if time.monotonic() > deadline:
                raise RuntimeError("%s mapped no window within %.0f s" % (exe, timeout))
            select.select([fd], [], [], 0.05)
        time.sleep(settle)
        if p.poll() is not None:
            raise RuntimeError("%s exited with %s after mapping its window" % (exe, p.returncode))
        mem = memory_kb(p.pid)
        return {"ms": mapped * 1000, "cpu_ms": cpu, "hwm_kb": mem.get("VmHWM"), "rss_kb": mem.get("VmRSS")}
    finally:
        xlib.XSelectInput(dpy, root, 0)
        end(p)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--settle", type=float, default=0.5)
    ap.add_argument("--env", action="append", default=[], metavar="K=V")
    ap.add_argument("--json", action="store_true")
    ap.add_argument("programs", nargs="+", metavar="NAME=EXE")
    a = ap.parse_args()
    programs = [tuple(s.split("=", 1)) for s in a.programs]

    work = tempfile.mkdtemp(prefix="valutrix-startup.")
    xvfb = None
    try:
        logf = open(os.path.join(work, "xvfb.log"), "wb")
        xvfb, display = start_xvfb(logf)
        # A clean, fixed environment: no session bus (nothing to autolaunch),
        # a private home whose caches persist from the warm-up run on.
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": ":%d" % display,
               "HOME": os.path.join(work, "home"), "XDG_RUNTIME_DIR": os.path.join(work, "run"),
               "QT_QPA_PLATFORM": "xcb", "DBUS_SESSION_BUS_ADDRESS": "disabled:"}
        for kv in a.env:
            k, v = kv.split("=", 1)
            env[k] = v
        os.makedirs(env["HOME"])
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)

        xlib = load_xlib()
        dpy = xlib.XOpenDisplay((":%d" % display).encode())
        if not dpy:
            raise SystemExit("startup_probe: cannot open display :%d" % display)
        root = xlib.XDefaultRootWindow(dpy)

        results = {name: [] for name, _ in programs}
        for run in range(a.runs + 1):
            for name, exe in programs:
                r = measure(xlib, dpy, root, exe, env, a.settle)
                tag = "warm-up" if run == 0 else "run %d" % run
                print("  %-8s %-14s %7.1f ms to map (CPU %6.1f ms)   VmHWM %6d kB   VmRSS %6d kB"
                      % (tag, name, r["ms"], r["cpu_ms"], r["hwm_kb"], r["rss_kb"]), flush=True)
                if run:
                    results[name].append(r)
        xlib.XCloseDisplay(dpy)

        summary = {}
        for name, rs in results.items():
            summary[name] = {k: statistics.median(r[k] for r in rs) for k in ("ms", "cpu_ms", "hwm_kb", "rss_kb")}
            m = summary[name]
            print("  median   %-14s %7.1f ms to map (CPU %6.1f ms)   VmHWM %6d kB   VmRSS %6d kB"
                  % (name, m["ms"], m["cpu_ms"], m["hwm_kb"], m["rss_kb"]))
        if a.json:
            print(json.dumps(summary))
    finally:
        end(xvfb)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
