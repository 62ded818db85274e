#!/usr/bin/env python3
"""Runs one command with stdin and stdout redirected to files and prints its
wall time in seconds and its peak resident memory in kB, separated by a
space.

    timed.py INPUT OUTPUT CMD [ARG...]

The peak comes from GNU time (/usr/bin/time -f %M) when it is installed.
Without it, it is the child's ru_maxrss from wait4, which Linux carries over
exec, so it is at least this interpreter's own size (about 10 MB): an upper
bound only. Exits with the command's status.
"""
import os
import sys
import tempfile
import time

GNU_TIME = "/usr/bin/time"


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    src, dst, cmd = sys.argv[1], sys.argv[2], sys.argv[3:]
    report = None
    if os.access(GNU_TIME, os.X_OK):
        fd, report = tempfile.mkstemp(prefix="valutrix-timed.")
        os.close(fd)
        cmd = [GNU_TIME, "-f", "%M", "-o", report] + cmd
    try:
        with open(src, "rb") as fin, open(dst, "wb") as fout:
            t0 = time.perf_counter()
            pid = os.fork()
            if pid == 0:
                os.dup2(fin.fileno(), 0)
                os.dup2(fout.fileno(), 1)
                try:
                    os.execvp(cmd[0], cmd)
                finally:
                    os._exit(127)
            _, status, usage = os.wait4(pid, 0)
            elapsed = time.perf_counter() - t0
        peak = usage.ru_maxrss
        if report:
            with open(report) as f:
                lines = f.read().split()
            peak = int(lines[-1]) if lines and lines[-1].isdigit() else peak
    finally:
        if report:
            os.unlink(report)
    print("%.4f %d" % (elapsed, peak))
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
