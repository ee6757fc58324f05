#!/usr/bin/env python3
"""Start-up time and peak memory of the window, offscreen.

Runs `slicewatcher --screenshot FILE --demo` (or with the given paths) again
and again. Each run starts the program, builds the main dialog, represents
drive 0, paints the window into the PNG and exits, so the time until the PNG
is on disk bounds the time to the first painted frame from above. Reports
per run the time from the spawn to the PNG's modification time, the time to
the process's exit, and its peak resident set size.

  bench/app/startup.py BUILD/src/app/slicewatcher [--runs N] [-- PATH...]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(binary, drive_args, png):
    if os.path.exists(png):
        os.remove(png)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=os.path.dirname(png))
    start_ns = time.time_ns()
    start = time.perf_counter()
    proc = subprocess.Popen([binary, "--screenshot", png] + drive_args, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    err = proc.stderr.read()  # small; read before waiting so the pipe cannot fill
    _, status, usage = os.wait4(proc.pid, 0)
    exited = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0 or not os.path.exists(png):
        sys.exit(f"startup: run failed with status {proc.returncode}\n{err.decode(errors='replace')}")
    painted = (os.stat(png).st_mtime_ns - start_ns) / 1e9
    return painted * 1000, exited * 1000, usage.ru_maxrss / 1024  # ms, ms, MiB


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("paths", nargs="*", help="drives instead of the sample disk")
    args = parser.parse_args()
    drive_args = args.paths if args.paths else ["--demo"]
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "shot.png")
        one_run(args.binary, drive_args, png)  # warm the page cache and font cache
        runs = [one_run(args.binary, drive_args, png) for _ in range(args.runs)]
    painted = [r[0] for r in runs]
    exited = [r[1] for r in runs]
    rss = [r[2] for r in runs]
    print(f"runs: {len(runs)}")
    print(f"to PNG written: median {statistics.median(painted):.1f} ms, "
          f"min {min(painted):.1f} ms, max {max(painted):.1f} ms")
    print(f"to exit:        median {statistics.median(exited):.1f} ms, "
          f"min {min(exited):.1f} ms, max {max(exited):.1f} ms")
    print(f"peak RSS:       max {max(rss):.1f} MiB")


if __name__ == "__main__":
    main()
