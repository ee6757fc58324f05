#!/usr/bin/env python3
"""slicewatcher.exe --screenshot under Wine: median wall time from the start
of the process to the PNG on disk, and to the end of the process, on the
sample disk and on a 1 GiB image; beside it the Linux window's own
--screenshot on the same image.

Uses the Wine prefix that scripts/test-windows made in the Windows build
directory; starts its own virtual display and Wine server and stops both.

  bench/windows/screenshot_under_wine.py BUILD-WINDOWS [LINUX_WINDOW] [--runs N]
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"


def timed(args, png, env):
    """Milliseconds to the PNG's first byte on disk and to the process's end."""
    if os.path.exists(png):
        os.remove(png)
    start = time.perf_counter()
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    written = None
    while proc.poll() is None:
        if written is None and os.path.exists(png) and os.path.getsize(png) > 0:
            written = time.perf_counter()
        time.sleep(0.001)
    ended = time.perf_counter()
    if proc.returncode != 0 or not os.path.exists(png):
        sys.exit(f"screenshot_under_wine: {args} failed with status {proc.returncode}")
    if written is None:
        written = ended
    return (written - start) * 1000, (ended - start) * 1000


def image(path):
    mbr = bytearray(512)
    for slot, (kind, first, count) in enumerate([(0x07, 2048, 600000), (0x83, 602048, 500000)]):
        mbr[446 + 16 * slot:462 + 16 * slot] = struct.pack("<B3sB3sII", 0, b"\xfe\xff\xff", kind,
                                                           b"\xfe\xff\xff", first, count)
    mbr[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.write(mbr)
        f.truncate(1 << 30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("linux_window", nargs="?")
    parser.add_argument("--runs", type=int, default=10)
    a = parser.parse_args()
    exe = os.path.join(a.build, "src", "app", "slicewatcher.exe")
    prefix = os.path.abspath(os.path.join(a.build, "wine-prefix"))
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        sys.exit("screenshot_under_wine: run scripts/test-windows first (it makes the Wine prefix)")
    work = tempfile.mkdtemp(prefix="sw-shot-bench-")
    img = os.path.join(work, "disk.img")
    png = os.path.join(work, "shot.png")
    image(img)

    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    display = ":" + os.read(r, 16).decode().strip()
    os.close(r)
    env = dict(os.environ, DISPLAY=display, WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win64")
    server = subprocess.Popen([WINESERVER, "-f", "-p"], env=env)
    try:
        subprocess.run([WINE, "cmd.exe", "/c", "exit", "0"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        print(f"slicewatcher.exe: {os.path.getsize(exe)} bytes; median of {a.runs} runs, persistent Wine server")
        rows = [("Wine, sample disk", [WINE, exe, "--screenshot", png, "--demo"]),
                ("Wine, 1 GiB image", [WINE, exe, "--screenshot", png, img]),
                ("Wine, --version (start-up only)", None)]
        if a.linux_window:
            rows.append(("Linux (Qt offscreen), 1 GiB image", [a.linux_window, "--screenshot", png, img]))
        for name, args in rows:
            if args is None:
                times = []
                for _ in range(a.runs):
                    start = time.perf_counter()
                    subprocess.run([WINE, exe, "--version"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=60)
                    times.append((time.perf_counter() - start) * 1000)
                print(f"  {name:36} {statistics.median(times):7.1f} ms to the end")
                continue
            samples = [timed(args, png, env) for _ in range(a.runs)]
            print(f"  {name:36} {statistics.median(s[0] for s in samples):7.1f} ms to the PNG, "
                  f"{statistics.median(s[1] for s in samples):7.1f} ms to the end")
    finally:
        subprocess.run([WINESERVER, "-k"], env=env, stderr=subprocess.DEVNULL)
        server.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait(timeout=30)
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)


if __name__ == "__main__":
    main()
