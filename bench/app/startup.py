#!/usr/bin/env python3
"""The window's start against a bare Qt window, and where the time goes.

Runs, turn about, `slicewatcher --screenshot FILE --demo` (or the given
paths) and bare_qt_window (bench/app/bare_qt_window.cpp: a widget of the
dialog's client size with a label, a drop-down list and an edit, rendered
into an image and written as a PNG the same way) on the same platform
plugin, and reports for each the time from the spawn to the PNG written
and to the process's end, and their ratio: medians, with the spread.

Both programs write time stamps to stderr when SLICEWATCHER_START_TIMES is
set (src/ui/start_times.h); the table after the totals is the median time
of each step, from the spawn to the first stamp ("main": loading the
libraries and the static initialisers), then from stamp to stamp.

--platform xcb runs both on a virtual X display (Xvfb) instead, to their
first painted frame: the window is ended once it has stamped "first-frame",
the bare one ends by itself after its first paint.

--against OTHER_BINARY times another build (a build of main) in the same
rotation, then writes the screenshot with both builds and compares their
pixels, byte for byte. A build without the time stamps is timed to the
PNG's modification time, which the kernel keeps to its clock tick (a few
milliseconds early): give it the stamps for a fair comparison.

  bench/app/startup.py BUILD/src/app/slicewatcher [--bare BARE] [--runs N]
                       [--platform offscreen|xcb] [--against OTHER] [PATH...]
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from png_pixels import read_png  # noqa: E402


def stamps_of(stderr_text):
    """The start-time lines as (label, microseconds since 1970), in order."""
    out = []
    for line in stderr_text.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "start-time:":
            out.append((parts[1], int(parts[2])))
    return out


def one_run(args, env, png, until_stamp=None):
    """Spawns one program; returns (ms to PNG or frame, ms to exit, MiB peak, stamps in ms from spawn)."""
    if png and os.path.exists(png):
        os.remove(png)
    start_us = time.time_ns() // 1000
    start = time.perf_counter()
    proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    # A program that never gets to its picture or frame is ended, not waited for.
    guard = threading.Timer(60, proc.kill)
    guard.start()
    err = b""
    if until_stamp is not None:
        # Read line by line until the stamp, then end the window.
        for line in proc.stderr:
            err += line
            if line.startswith(b"start-time: " + until_stamp.encode() + b" "):
                proc.send_signal(signal.SIGTERM)
                break
    err += proc.stderr.read()  # small; read before waiting so the pipe cannot fill
    _, status, usage = os.wait4(proc.pid, 0)
    exited = (time.perf_counter() - start) * 1000
    guard.cancel()
    code = os.waitstatus_to_exitcode(status)
    stamps = [(label, (us - start_us) / 1000) for label, us in stamps_of(err.decode(errors="replace"))]
    marks = dict(stamps)
    if until_stamp is not None:
        if until_stamp not in marks:
            sys.exit(f"startup: {args[0]} never stamped {until_stamp}\n{err.decode(errors='replace')}")
        return marks[until_stamp], exited, usage.ru_maxrss / 1024, stamps
    if code != 0 or not os.path.exists(png):
        sys.exit(f"startup: {args[0]} failed with status {code}\n{err.decode(errors='replace')}")
    painted = marks.get("png-written", (os.stat(png).st_mtime_ns // 1000 - start_us) / 1000)
    return painted, exited, usage.ru_maxrss / 1024, stamps


def spread(values):
    """Median with the quartiles and the extremes."""
    q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
    return (f"median {statistics.median(values):6.1f} ms  (quartiles {q[0]:.1f}-{q[2]:.1f}, "
            f"min {min(values):.1f}, max {max(values):.1f})")


def steps(runs):
    """Median length of each step: spawn to the first stamp, then stamp to stamp."""
    order = [label for label, _ in runs[0][3]]
    lengths = {label: [] for label in order}
    for run in runs:
        previous = 0.0
        marks = dict(run[3])
        for label in order:
            if label in marks:
                lengths[label].append(marks[label] - previous)
                previous = marks[label]
    return [(label, statistics.median(v), statistics.median(dict(r[3]).get(label, 0) for r in runs))
            for label, v in lengths.items() if v]


def compare_pixels(this, other, drive_args, env, work):
    """Screenshots of two builds, pixel for pixel."""
    shots = []
    for n, binary in enumerate([this, other]):
        png = os.path.join(work, f"compare{n}.png")
        subprocess.run([binary, "--screenshot", png] + drive_args, env=env, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shots.append(read_png(png))
    same = shots[0] == shots[1]
    w, h, _ = shots[0]
    print(f"pixels against {other} ({' '.join(drive_args)}): "
          f"{'identical' if same else 'DIFFERENT'} ({w} x {h})")
    return same


def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    display = ":" + os.read(r, 16).decode().strip()
    os.close(r)
    return xvfb, display


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--bare", help="the bare Qt window (default: BUILD/bench/app/bare_qt_window)")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--platform", choices=["offscreen", "xcb"], default="offscreen")
    parser.add_argument("--against", help="another build's slicewatcher, to compare the screenshot's pixels")
    parser.add_argument("paths", nargs="*", help="drives instead of the sample disk")
    args = parser.parse_args()
    drive_args = args.paths if args.paths else ["--demo"]
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(args.binary))))
    bare = args.bare or os.path.join(build, "bench", "app", "bare_qt_window")
    if not os.access(bare, os.X_OK):
        sys.exit(f"startup: no bare Qt window at {bare} (built with the benchmarks)")

    with tempfile.TemporaryDirectory() as tmp:
        os.chmod(tmp, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=tmp, SLICEWATCHER_START_TIMES="1")
        xvfb = None
        png = os.path.join(tmp, "shot.png")
        if args.platform == "xcb":
            xvfb, display = start_xvfb()
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
            programs = [("slicewatcher", [args.binary] + drive_args, None, "first-frame"),
                        ("bare Qt window", [bare], None, "first-frame")]
            if args.against:
                programs.append(("other build", [args.against] + drive_args, None, "first-frame"))
            what = "to the first frame"
        else:
            env.update(QT_QPA_PLATFORM="offscreen")
            programs = [("slicewatcher", [args.binary, "--screenshot", png] + drive_args, png, None),
                        ("bare Qt window", [bare, png], png, None)]
            if args.against:
                programs.append(("other build", [args.against, "--screenshot", png] + drive_args, png, None))
            what = "to the PNG written"
        try:
            for _, argv, out, until in programs:
                one_run(argv, env, out, until)  # warm the page cache and the font cache
            runs = {name: [] for name, _, _, _ in programs}
            for _ in range(args.runs):
                for name, argv, out, until in programs:
                    runs[name].append(one_run(argv, env, out, until))
        finally:
            if xvfb is not None:
                xvfb.terminate()
                xvfb.wait(timeout=30)

        print(f"{args.runs} runs each, turn about, platform {args.platform}, {os.cpu_count()} cores, "
              f"load {os.getloadavg()[0]:.1f}")
        for name, samples in runs.items():
            print(f"{name}:")
            print(f"  {what:20} {spread([s[0] for s in samples])}")
            print(f"  {'to exit':20} {spread([s[1] for s in samples])}")
            print(f"  {'peak RSS':20} max {max(s[2] for s in samples):.1f} MiB")
        base = statistics.median(s[0] for s in runs["bare Qt window"])
        for name in [n for n in runs if n != "bare Qt window"]:
            app = statistics.median(s[0] for s in runs[name])
            # The ratio of each pair of runs made one after the other, so
            # that a load that comes and goes weighs on both sides alike.
            pairs = [a[0] / b[0] for a, b in zip(runs[name], runs["bare Qt window"])]
            quartiles = statistics.quantiles(pairs, n=4) if len(pairs) > 1 else [pairs[0]] * 3
            print(f"ratio {what}, {name}: {app / base:.2f} ({app:.1f} against {base:.1f} ms, medians); "
                  f"paired runs: median {statistics.median(pairs):.2f}, quartiles {quartiles[0]:.2f}-{quartiles[2]:.2f}")
        for name, samples in runs.items():
            print(f"steps of {name} (median ms: step, since spawn):")
            for label, length, since in steps(samples):
                print(f"  {label:20} {length:6.1f} {since:7.1f}")

        if args.against:
            env.update(QT_QPA_PLATFORM="offscreen")
            env.pop("SLICEWATCHER_START_TIMES")
            if not compare_pixels(args.binary, args.against, drive_args, env, tmp):
                sys.exit(1)


if __name__ == "__main__":
    main()
