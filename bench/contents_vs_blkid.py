#!/usr/bin/env python3
"""Times `slicewatcher-list --gpt --contents DEV` as a whole process against
`blkid -p DEVp1 ... DEVp8` (the same probing, in one process) on a loop
device whose eight partitions the kernel knows (target: at most 1.0 of its
median), and counts the bytes each reads from block devices under strace
(target: at most what blkid reads). Also times the listing without
--contents, whose reads and time must not change with this option's code:
give a build of another revision as BASELINE_BIN to compare with it. Needs
root (losetup, partx, mkfs.ext4, mkfs.vfat, mkswap, strace).

The runs of the commands alternate, each round starting with another one,
so that a machine that grows busier slows them all alike; the figures are
medians. Each run starts with a cold
page cache for the disk (the kernel drops a block device's cache when its
last opener closes it), so the time is mostly the loop device's reads.

blkid reads the whole disk's partition table once per partition, besides
the partition itself; the listing reads it once. Both are counted, and the
probing alone (the listing's reads less those without --contents) is set
against blkid's reads of the partitions alone.

The figures last measured are in the README ("What partitions hold").

usage: bench/contents_vs_blkid.py [LIST_BIN] [RUNS] [BASELINE_BIN]"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 200
BASELINE = sys.argv[3] if len(sys.argv) > 3 else None
MiB = 1 << 20


def run(*args, stdin=None):
    return subprocess.run(list(args), input=stdin, capture_output=True, check=True)


def timed(cmd):
    """The wall-clock time of a run, and the processor time it used (user and
    system): the second hardly moves when other work shares the machine."""
    start = time.perf_counter()
    child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    child.returncode = 0
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def bytes_read(cmd, devices):
    """What cmd reads from each of the devices named, by read or pread64."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as trace:
        subprocess.run(["strace", "-qq", "-f", "-o", trace.name, "-e", "trace=openat,close,read,pread64", *cmd],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(trace.name, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    fds, total = {}, dict.fromkeys(devices, 0)
    for line in lines:
        m = re.search(r'openat\(AT_FDCWD, "([^"]+)", [^)]*\)\s*=\s*(\d+)', line)
        if m:
            fd = int(m.group(2))
            if m.group(1) in devices:
                fds[fd] = m.group(1)
            else:
                fds.pop(fd, None)
            continue
        m = re.search(r"close\((\d+)\)", line)
        if m:
            fds.pop(int(m.group(1)), None)
            continue
        m = re.search(r"\b(?:p?read(?:64)?)\((\d+), .*\)\s*=\s*(\d+)", line)
        if m and int(m.group(1)) in fds:
            total[fds[int(m.group(1))]] += int(m.group(2))
    return total


def verdict(ok):
    return "ok" if ok else "OVER TARGET"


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
            commands = {
                "--contents": [LIST, "--gpt", "--contents", dev],
                "blkid -p": ["blkid", "-p", *parts],
                "without --contents": [LIST, "--gpt", dev],
            }
            if BASELINE:
                commands["baseline without --contents"] = [BASELINE, "--gpt", dev]
            times = {name: [] for name in commands}
            names = list(commands)
            for r in range(RUNS):
                # Each round starts with another command, so that each
                # follows every other as often: a run right after blkid's
                # is not the same as one after ours.
                for name in names[r % len(names):] + names[:r % len(names)]:
                    times[name].append(timed(commands[name]))
            median = {name: statistics.median(w for w, _ in t) for name, t in times.items()}
            cpu = {name: statistics.median(c for _, c in t) for name, t in times.items()}
            ratio = median["--contents"] / median["blkid -p"]
            ok = ok and ratio <= 1.0
            print(f"time, median of {RUNS}: " + ", ".join(f"{n} {m * 1e3:.3f} ms" for n, m in median.items()))
            print(f"  --contents / blkid -p = {ratio:.3f} (target <= 1.0) {verdict(ratio <= 1.0)}")
            print(f"processor time: " + ", ".join(f"{n} {m * 1e3:.3f} ms" for n, m in cpu.items()))
            print(f"  --contents / blkid -p = {cpu['--contents'] / cpu['blkid -p']:.3f}")
            if BASELINE:
                print(f"without --contents / baseline: time "
                      f"{median['without --contents'] / median['baseline without --contents']:.3f}, processor time "
                      f"{cpu['without --contents'] / cpu['baseline without --contents']:.3f}")

            ours = bytes_read(commands["--contents"], [dev])[dev]
            plain = bytes_read(commands["without --contents"], [dev])[dev]
            theirs = bytes_read(commands["blkid -p"], [dev, *parts])
            theirs_parts = sum(theirs[p] for p in parts)
            theirs_all = theirs_parts + theirs[dev]
            probing = ours - plain
            ok = ok and ours <= theirs_all and probing <= theirs_parts
            print(f"bytes read: --contents {ours}, blkid -p {theirs_all} {verdict(ours <= theirs_all)}")
            print(f"  probing alone {probing}, blkid -p of the partitions alone {theirs_parts} "
                  f"{verdict(probing <= theirs_parts)}")
            print(f"  the partition table: without --contents {plain}, blkid -p of {dev} {theirs[dev]}")
            if BASELINE:
                base = bytes_read(commands["baseline without --contents"], [dev])[dev]
                same = "the same" if base == plain else "CHANGED"
                print(f"  without --contents {plain}, baseline {base}: {same}")
                ok = ok and base == plain
        finally:
            subprocess.run(["partx", "-d", dev], capture_output=True)
            subprocess.run(["losetup", "--detach", dev], capture_output=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
