#!/usr/bin/env python3
"""Times `slicewatcher-list --gpt --contents DEV` as a whole process against
`blkid -p DEVp1 ... DEVp8` (the same probing, in one process) on a loop
device whose eight partitions the kernel knows (target: at most 1.0 of its
median), and counts the bytes each reads from the devices under strace
(target: at most what blkid reads). Also times the listing without
--contents, whose reads must not change with this option's code. Needs root
(losetup, partx, mkfs.ext4, mkfs.vfat, mkswap, strace).

usage: bench/contents_vs_blkid.py [LIST_BIN] [RUNS]"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 200
MiB = 1 << 20


def run(*args, stdin=None):
    return subprocess.run(list(args), input=stdin, capture_output=True, check=True)


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def bytes_read(cmd, devices):
    """What cmd reads from the devices named, by read or pread64."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as trace:
        subprocess.run(["strace", "-qq", "-f", "-o", trace.name, "-e", "trace=openat,close,read,pread64", *cmd],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(trace.name, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    fds, total = set(), 0
    for line in lines:
        m = re.search(r'openat\(AT_FDCWD, "([^"]+)", [^)]*\)\s*=\s*(\d+)', line)
        if m:
            (fds.add if m.group(1) in devices else fds.discard)(int(m.group(2)))
            continue
        m = re.search(r"close\((\d+)\)", line)
        if m:
            fds.discard(int(m.group(1)))
            continue
        m = re.search(r"\b(?:p?read(?:64)?)\((\d+), .*\)\s*=\s*(\d+)", line)
        if m and int(m.group(1)) in fds:
            total += int(m.group(2))
    return total


def main():
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        image = os.path.join(tmp, "eight.img")
        with open(image, "wb") as f:
            f.truncate(170 * MiB)
        script = "label: gpt\n" + "".join("start=%d, size=38912\n" % (2048 + k * 40960) for k in range(8))
        run("sfdisk", "-q", "--no-reread", "--no-tell-kernel", image, stdin=script.encode())
        dev = run("losetup", "--find", "--show", image).stdout.decode().strip()
        try:
            run("partx", "-a", dev)
            parts = ["%sp%d" % (dev, k) for k in range(1, 9)]
            for p in parts[:4]:
                run("mkfs.ext4", "-q", p)
            run("mkfs.vfat", parts[4])
            run("mkswap", parts[5])
            ours, theirs, plain = [LIST, "--gpt", "--contents", dev], ["blkid", "-p", *parts], [LIST, "--gpt", dev]
            mine, other, listing = [], [], []
            for _ in range(RUNS):
                mine.append(timed(ours))
                other.append(timed(theirs))
                listing.append(timed(plain))
            m, t, p = (statistics.median(x) for x in (mine, other, listing))
            verdict = "ok" if m / t <= 1.0 else "OVER TARGET"
            ok = ok and m / t <= 1.0
            print(f"time: --contents {m * 1e3:.3f} ms, blkid -p {t * 1e3:.3f} ms; ratio {m / t:.3f} "
                  f"(target <= 1.0) {verdict}; without --contents {p * 1e3:.3f} ms")
            a, b, c = bytes_read(ours, [dev]), bytes_read(theirs, parts), bytes_read(plain, [dev])
            verdict = "ok" if a <= b else "OVER TARGET"
            ok = ok and a <= b
            print(f"bytes read: --contents {a}, blkid -p {b} {verdict}; without --contents {c}")
        finally:
            subprocess.run(["partx", "-d", dev], capture_output=True)
            subprocess.run(["losetup", "--detach", dev], capture_output=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
