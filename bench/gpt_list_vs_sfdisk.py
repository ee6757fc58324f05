#!/usr/bin/env python3
"""Times `slicewatcher-list --gpt IMAGE` against `sfdisk -d IMAGE` as whole
processes on one GPT image of 128 entries (ten of them used), alternating the
two (and /bin/true, the floor of starting any process) so that all see the
same machine state, and prints the medians with their quartiles and the ratio
of the medians. Then counts, with strace, the read calls the listing makes on the
image: the MBR, the header, the entry array in one read, the backup header
and its array (target: at most 5).

usage: bench/gpt_list_vs_sfdisk.py [LIST_BIN] [RUNS]"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from list_vs_sfdisk import spread  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 300
USED = 10


def write_image(path):
    with open(path, "wb") as f:
        f.truncate(1 << 30)
    script = "label: gpt\n" + "".join(
        "size=64M, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4, name=part%d\n" % k for k in range(USED))
    subprocess.run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", path], input=script.encode(),
                   capture_output=True, check=True)


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def read_calls(image):
    """The read calls slicewatcher-list --gpt makes on the image's descriptors."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as trace:
        subprocess.run(["strace", "-f", "-o", trace.name, "-e", "trace=openat,open,read,pread64,readv,preadv,close",
                        LIST, "--gpt", image], stdout=subprocess.DEVNULL, check=True)
        fds, calls = set(), []
        for line in trace:
            opened = re.search(r'open(?:at)?\(.*"%s".*\) = (\d+)' % re.escape(image), line)
            if opened:
                fds.add(opened.group(1))
                continue
            call = re.search(r"\b(read|pread64|readv|preadv)\((\d+),.*\) = (-?\d+)", line)
            if call and call.group(2) in fds:
                calls.append((call.group(1), int(call.group(3))))
            closed = re.search(r"close\((\d+)\)", line)
            if closed:
                fds.discard(closed.group(1))
        return calls


def main():
    with tempfile.TemporaryDirectory() as tmp:
        image = os.path.join(tmp, "gpt128.img")
        write_image(image)
        dump = subprocess.run(["sfdisk", "-d", image], capture_output=True, text=True, check=True).stdout
        ours = subprocess.run([LIST, "--gpt", image], capture_output=True, text=True, check=True).stdout
        assert dump.count("type=0FC63DAF") == USED, dump
        assert ours.count("of 128 / HEADER: Primary") == USED, ours
        mine, theirs, floor = [], [], []
        for _ in range(RUNS):
            mine.append(timed([LIST, "--gpt", image]))
            theirs.append(timed(["sfdisk", "-d", image]))
            floor.append(timed(["/bin/true"]))
        m, t = statistics.median(mine), statistics.median(theirs)
        print(f"slicewatcher-list --gpt {spread(mine)}, sfdisk -d {spread(theirs)}, /bin/true {spread(floor)}: "
              f"medians (quartiles) over {RUNS} alternating runs; ratio {m / t:.3f} (target <= 0.5)")
        if shutil.which("strace") is None:
            print("strace is not installed: read calls not counted")
            return
        calls = read_calls(image)
        print(f"read calls on the image: {len(calls)} (target <= 5): "
              + ", ".join(f"{name} {size} B" for name, size in calls))


if __name__ == "__main__":
    main()
