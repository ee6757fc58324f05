#!/usr/bin/env python3
"""Times `slicewatcher-list IMAGE` against `sfdisk -d IMAGE` as whole
processes on one image with 60 logical partitions, alternating the two (and
/bin/true, the floor of starting any process) so that all see the same
machine state, and prints the medians with their quartiles and the ratio of
the medians. With --loop (root) both read the image through a read-only
loop device instead, where the listing reads through a reader child.

usage: bench/list_vs_sfdisk.py [LIST_BIN] [RUNS] [--loop]"""

import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 300
LOOP = "--loop" in sys.argv[3:]
LOGICALS = 60
GAP = 2048        # sectors before each logical partition, its EBR first
SIZE = 4096       # sectors of each logical partition


def entry(boot, ptype, relative, count):
    # CHS fields left as 1023/254/63: both tools place partitions by LBA.
    chs = bytes([254, 0xFF, 0xFF])
    return struct.pack("<B3sB3sII", boot, chs, ptype, chs, relative, count)


def write_image(path):
    ext_start = 2048
    ext_len = LOGICALS * (GAP + SIZE)
    with open(path, "wb") as f:
        f.truncate((ext_start + ext_len + 2048) * 512)

        def sector(n, entries):
            table = b"".join(entries).ljust(64, b"\0")
            f.seek(n * 512 + 446)
            f.write(table + b"\x55\xaa")

        sector(0, [entry(0, 0x0F, ext_start, ext_len)])
        for k in range(LOGICALS):
            offset = k * (GAP + SIZE)
            entries = [entry(0, 0x83, GAP, SIZE)]
            if k + 1 < LOGICALS:
                entries.append(entry(0, 0x05, offset + GAP + SIZE, GAP + SIZE))
            sector(ext_start + offset, entries)


def spread(times):
    """The median and the quartiles of times in seconds, as text in ms."""
    low, _, high = statistics.quantiles(times, n=4)
    return f"{statistics.median(times) * 1e3:.3f} ms ({low * 1e3:.3f}-{high * 1e3:.3f})"


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    with tempfile.TemporaryDirectory() as tmp:
        image = os.path.join(tmp, "logicals60.img")
        write_image(image)
        device = None
        if LOOP:
            device = subprocess.run(["losetup", "--read-only", "--find", "--show", image], capture_output=True,
                                    text=True, check=True).stdout.strip()
        try:
            compare(device or image)
        finally:
            if device:
                subprocess.run(["losetup", "--detach", device], check=True)


def compare(image):
    dump = subprocess.run(["sfdisk", "-d", image], capture_output=True, text=True).stdout
    ours = subprocess.run([LIST, image], capture_output=True, text=True, check=True).stdout
    # sfdisk numbers at most 60 partitions and omits the rest of the
    # chain from its dump, after having read it.
    assert dump.count("type=83") >= 50, dump
    assert ours.count("Partition is: Extended") == LOGICALS
    mine, theirs, floor = [], [], []
    for _ in range(RUNS):
        mine.append(timed([LIST, image]))
        theirs.append(timed(["sfdisk", "-d", image]))
        floor.append(timed(["/bin/true"]))
    m, t = statistics.median(mine), statistics.median(theirs)
    print(f"slicewatcher-list {spread(mine)}, sfdisk -d {spread(theirs)}, /bin/true {spread(floor)}: "
          f"medians (quartiles) over {RUNS} alternating runs; ratio {m / t:.3f} (target <= 0.5)")


if __name__ == "__main__":
    main()
