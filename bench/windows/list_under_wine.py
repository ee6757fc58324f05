#!/usr/bin/env python3
"""slicewatcher-list.exe under Wine against the Linux slicewatcher-list on
the same image: median wall time of each, and how much of the Windows time
is Wine's own start-up (the same program with --version, which reads no
disk), with a persistent Wine server and with none.

Uses the Wine prefix that scripts/test-windows made in the Windows build
directory, and starts and stops its own server there.

  bench/windows/list_under_wine.py BUILD-WINDOWS LINUX_LIST [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"


def median_ms(args, runs, env, before=None):
    times = []
    for _ in range(runs):
        if before:
            before()
        start = time.perf_counter()
        # No pipes: Wine's services, started by a run without a server, would
        # hold them open after the program ends.
        r = subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        times.append((time.perf_counter() - start) * 1000)
        if r.returncode != 0:
            sys.exit(f"list_under_wine: {args} failed with status {r.returncode}")
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("linux_list")
    parser.add_argument("--runs", type=int, default=30)
    a = parser.parse_args()
    exe = os.path.join(a.build, "src", "slicewatcher-list.exe")
    env = dict(os.environ, WINEPREFIX=os.path.abspath(os.path.join(a.build, "wine-prefix")), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win64")
    if not os.path.exists(os.path.join(env["WINEPREFIX"], "system.reg")):
        sys.exit("list_under_wine: no Wine prefix yet; run scripts/test-windows once")
    with tempfile.TemporaryDirectory() as d:
        image = os.path.join(d, "disk.img")
        with open(image, "wb") as f:
            f.truncate(64 << 20)
        subprocess.run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", image], check=True,
                       capture_output=True,
                       input=b"label: dos\n1 : start=2048, size=8M, type=7, bootable\n2 : size=8M, type=c\n"
                             b"3 : size=40M, type=f\n5 : size=10M, type=83\n6 : size=10M, type=82\n"
                             b"7 : size=10M, type=a5\n")
        win_image = "Z:" + image.replace("/", "\\")
        linux = median_ms([a.linux_list, "--json", image], a.runs, env)
        linux_start = median_ms([a.linux_list, "--version"], a.runs, env)
        server = subprocess.Popen([WINESERVER, "-f", "-p"], env=env)
        try:
            time.sleep(0.5)
            # The first process starts Wine's services, which keep the output they
            # inherit: it gets none, so that no later run waits for a pipe they hold.
            subprocess.run([WINE, exe, "--version"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            warm = median_ms([WINE, exe, "--json", win_image], a.runs, env)
            warm_start = median_ms([WINE, exe, "--version"], a.runs, env)
        finally:
            subprocess.run([WINESERVER, "-k"], env=env)
            server.wait()
        kill = lambda: subprocess.run([WINESERVER, "-k"], env=env, capture_output=True) and time.sleep(0.3)
        cold_runs = max(3, a.runs // 5)
        cold = median_ms([WINE, exe, "--json", win_image], cold_runs, env, kill)
        cold_start = median_ms([WINE, exe, "--version"], cold_runs, env, kill)
        subprocess.run([WINESERVER, "-k"], env=env, capture_output=True)
    print(f"Linux slicewatcher-list --json:              {linux:7.1f} ms (--version {linux_start:.1f} ms)")
    print(f"Wine, persistent server: list.exe --json:    {warm:7.1f} ms (--version {warm_start:.1f} ms)"
          f"  ratio {warm / linux:.1f}x, Wine's start {warm_start / warm:.0%} of it")
    print(f"Wine, no server running: list.exe --json:    {cold:7.1f} ms (--version {cold_start:.1f} ms)"
          f"  ratio {cold / linux:.0f}x")


if __name__ == "__main__":
    main()
