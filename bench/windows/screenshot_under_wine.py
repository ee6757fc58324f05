#!/usr/bin/env python3
"""slicewatcher.exe --screenshot under Wine against a bare Win32 dialog of
the same size doing the same, and where the time goes.

The bare dialog (bench/windows/bare_win32_dialog.cpp) is built here with
mingw-w64: a dialog of the main dialog's template size with a static, a
drop-down list and an edit, grabbed with BitBlt once shown and written as a
PNG through the Windows Imaging Component. The two run turn about, on the
sample disk; then the window alone on a 1 GiB image, its --version (Wine's
start and the program's, nothing shown), and the Linux window's own
--screenshot on the same image when its path is given. Times are from the
spawn to the PNG on disk and to the process's end: medians, with the spread.

Both programs write time stamps to stderr when SLICEWATCHER_START_TIMES is
set (src/ui/start_times.h): the table of steps is the median time from the
spawn to the first stamp ("main": Wine's start, loading the DLLs, the static
initialisers), then from stamp to stamp. --loaddll shows, for one run, the
DLLs Wine loads and when (WINEDEBUG=+timestamp,+loaddll) between the stamps.

Uses the Wine prefix that scripts/test-windows made in the Windows build
directory; starts its own virtual display and Wine server and stops both.

  bench/windows/screenshot_under_wine.py BUILD-WINDOWS [LINUX_WINDOW] [--runs N] [--loaddll] [--exe EXE]
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
MINGW = "x86_64-w64-mingw32-g++-posix"
HERE = os.path.dirname(os.path.abspath(__file__))


def stamps_of(text, start_us):
    """The start-time lines as (label, ms from the spawn), in order."""
    out = []
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "start-time:":
            out.append((parts[1], (int(parts[2]) - start_us) / 1000))
    return out


def timed(args, png, env):
    """Milliseconds to the PNG's first byte on disk and to the process's end, and the stamps."""
    if png and os.path.exists(png):
        os.remove(png)
    start_us = time.time_ns() // 1000
    start = time.perf_counter()
    err = tempfile.TemporaryFile()
    # Standard output is a pipe, so that nothing the program tells goes to
    # a message box that waits for a click.
    proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err)
    written = None
    while proc.poll() is None:
        if png and written is None and os.path.exists(png) and os.path.getsize(png) > 0:
            written = time.perf_counter()
        time.sleep(0.001)
    ended = time.perf_counter()
    proc.stdout.read()
    err.seek(0)
    text = err.read().decode(errors="replace")
    if proc.returncode != 0 or (png and not os.path.exists(png)):
        sys.exit(f"screenshot_under_wine: {args} failed with status {proc.returncode}\n{text[-2000:]}")
    if written is None:
        written = ended
    stamps = stamps_of(text, start_us)
    marks = dict(stamps)
    to_png = marks.get("png-written", (written - start) * 1000)
    return to_png, (ended - start) * 1000, stamps


def spread(values):
    q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
    return (f"median {statistics.median(values):6.1f} ms  (quartiles {q[0]:.1f}-{q[2]:.1f}, "
            f"min {min(values):.1f}, max {max(values):.1f})")


def steps(samples):
    order = [label for label, _ in samples[0][2]]
    lengths = {label: [] for label in order}
    for sample in samples:
        previous = 0.0
        marks = dict(sample[2])
        for label in order:
            if label in marks:
                lengths[label].append(marks[label] - previous)
                previous = marks[label]
    return [(label, statistics.median(v), statistics.median(dict(s[2]).get(label, 0) for s in samples))
            for label, v in lengths.items() if v]


def image(path):
    mbr = bytearray(512)
    for slot, (kind, first, count) in enumerate([(0x07, 2048, 600000), (0x83, 602048, 500000)]):
        mbr[446 + 16 * slot:462 + 16 * slot] = struct.pack("<B3sB3sII", 0, b"\xfe\xff\xff", kind,
                                                           b"\xfe\xff\xff", first, count)
    mbr[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.write(mbr)
        f.truncate(1 << 30)


def build_bare(work):
    """The bare dialog, built as the window is: statically, a window program."""
    exe = os.path.join(work, "bare_win32_dialog.exe")
    if shutil.which(MINGW) is None:
        sys.exit(f"screenshot_under_wine: {MINGW} is needed to build the bare dialog")
    subprocess.run([MINGW, "-O2", "-std=c++20", "-municode", "-mwindows", "-static", "-s",
                    os.path.join(HERE, "bare_win32_dialog.cpp"), "-o", exe,
                    "-lwindowscodecs", "-lole32", "-lgdi32", "-luser32"], check=True)
    return exe


def loaddll_run(args, env):
    """One run with Wine's DLL loads and the program's stamps in one stream."""
    traced = dict(env, WINEDEBUG="+timestamp,+loaddll")
    out = subprocess.run(args, env=traced, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=60).stdout.decode(errors="replace")
    print(f"DLLs loaded by {os.path.basename(args[1])} (Wine's clock in s) and the stamps:")
    for line in out.splitlines():
        if "build_module Loaded" in line:
            clock = line.split(":", 1)[0]
            name = line.split('L"', 1)[1].split('"', 1)[0].rsplit("\\", 1)[-1]
            kind = line.rsplit(":", 1)[-1].strip()
            print(f"  {clock}  {name} ({kind})")
        elif line.startswith("start-time:"):
            print(f"  -- {line.split()[1]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("linux_window", nargs="?")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--loaddll", action="store_true")
    parser.add_argument("--exe", help="another slicewatcher.exe to time (default: the build's)")
    a = parser.parse_args()
    exe = os.path.abspath(a.exe or os.path.join(a.build, "src", "app", "slicewatcher.exe"))
    prefix = os.path.abspath(os.path.join(a.build, "wine-prefix"))
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        sys.exit("screenshot_under_wine: run scripts/test-windows first (it makes the Wine prefix)")
    work = tempfile.mkdtemp(prefix="sw-shot-bench-")
    img = os.path.join(work, "disk.img")
    png = os.path.join(work, "shot.png")
    image(img)
    bare = build_bare(work)

    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    display = ":" + os.read(r, 16).decode().strip()
    os.close(r)
    env = dict(os.environ, DISPLAY=display, WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win64", SLICEWATCHER_START_TIMES="1")
    server = subprocess.Popen([WINESERVER, "-f", "-p"], env=env)
    try:
        subprocess.run([WINE, "cmd.exe", "/c", "exit", "0"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        window = [WINE, exe, "--screenshot", png, "--demo"]
        yardstick = [WINE, bare, png]
        for args in (window, yardstick):
            timed(args, png, env)  # warm the page cache and Wine's
        print(f"slicewatcher.exe: {os.path.getsize(exe)} bytes; {a.runs} runs each, persistent Wine server, "
              f"load {os.getloadavg()[0]:.1f}")
        pairs = {"slicewatcher.exe, sample disk": [], "bare Win32 dialog": []}
        for _ in range(a.runs):
            pairs["slicewatcher.exe, sample disk"].append(timed(window, png, env))
            pairs["bare Win32 dialog"].append(timed(yardstick, png, env))
        for name, samples in pairs.items():
            print(f"{name}:")
            print(f"  {'to the PNG':12} {spread([s[0] for s in samples])}")
            print(f"  {'to the end':12} {spread([s[1] for s in samples])}")
        app = [s[0] for s in pairs["slicewatcher.exe, sample disk"]]
        base = [s[0] for s in pairs["bare Win32 dialog"]]
        ratios = [x / y for x, y in zip(app, base)]
        print(f"ratio to the PNG: {statistics.median(app) / statistics.median(base):.2f} "
              f"({statistics.median(app):.1f} against {statistics.median(base):.1f} ms, medians); "
              f"paired runs: median {statistics.median(ratios):.2f}")
        for name, samples in pairs.items():
            print(f"steps of {name} (median ms: step, since spawn):")
            for label, length, since in steps(samples):
                print(f"  {label:20} {length:6.1f} {since:7.1f}")

        rows = [("Wine, 1 GiB image", [WINE, exe, "--screenshot", png, img], png),
                ("Wine, --version (start-up only)", [WINE, exe, "--version"], None)]
        if a.linux_window:
            rows.append(("Linux (Qt offscreen), 1 GiB image", [a.linux_window, "--screenshot", png, img], png))
        for name, args, out in rows:
            samples = [timed(args, out, env) for _ in range(a.runs)]
            to_png = f"{statistics.median(s[0] for s in samples):7.1f} ms to the PNG, " if out else ""
            print(f"  {name:36} {to_png}{statistics.median(s[1] for s in samples):7.1f} ms to the end")
        if a.loaddll:
            loaddll_run(window, env)
            loaddll_run(yardstick, env)
    finally:
        subprocess.run([WINESERVER, "-k"], env=env, stderr=subprocess.DEVNULL)
        server.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
