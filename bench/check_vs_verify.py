#!/usr/bin/env python3
"""Times `slicewatcher-list --check` as a whole process against the tools'
own checks of the same image: `sgdisk -v` on a GPT of 128 partitions (target:
at most 0.5 of its median) and `sfdisk --verify` on an MBR with 56 logical
partitions (target: at most 0.7); and the plain listing of that MBR against
`sfdisk -d` (target: at most 0.5). The commands alternate, so that all see
the same machine state; /bin/true is timed beside them as the floor of
starting any process.

usage: bench/check_vs_verify.py [LIST_BIN] [RUNS]"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import list_vs_sfdisk  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 200
GPT_PARTITIONS = 128
LOGICALS = 56


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def gpt_image(path):
    # 128 partitions of 1 MiB each, laid out by sfdisk itself.
    with open(path, "wb") as f:
        f.truncate((GPT_PARTITIONS + 2) * (1 << 20))
    script = "label: gpt\n" + ",1M\n" * GPT_PARTITIONS
    subprocess.run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", path], input=script.encode(),
                   capture_output=True, check=True)


def compare(name, ours, theirs, target):
    mine, other, floor = [], [], []
    for _ in range(RUNS):
        mine.append(timed(ours))
        other.append(timed(theirs))
        floor.append(timed(["/bin/true"]))
    m, t, f = (statistics.median(x) for x in (mine, other, floor))
    verdict = "ok" if m / t <= target else "OVER TARGET"
    print(f"{name}: ours {list_vs_sfdisk.spread(mine)}, {theirs[0]} {list_vs_sfdisk.spread(other)}, "
          f"/bin/true {list_vs_sfdisk.spread(floor)} ({f / t:.2f} of theirs); medians (quartiles); "
          f"ratio {m / t:.3f} (target <= {target}) {verdict}")
    return m / t <= target


def main():
    with tempfile.TemporaryDirectory() as tmp:
        gpt = os.path.join(tmp, "gpt128.img")
        gpt_image(gpt)
        mbr = os.path.join(tmp, "logicals56.img")
        list_vs_sfdisk.LOGICALS = LOGICALS
        list_vs_sfdisk.write_image(mbr)
        # Both images are sound: the timings are of a check that finds nothing.
        for image, flags in ((gpt, ["--gpt"]), (gpt, []), (mbr, [])):
            out = subprocess.run([LIST, "--check", *flags, image], capture_output=True, text=True)
            # The verdict, then the line that says which disk it is.
            assert out.returncode == 0 and out.stdout.splitlines()[0].endswith(": no problems found"), out.stdout
        ok = compare("--check --gpt, 128-entry GPT vs sgdisk -v", [LIST, "--check", "--gpt", gpt],
                     ["sgdisk", "-v", gpt], 0.5)
        # The MBR view checks the GPT's entries too.
        ok &= compare("--check, 128-entry GPT in the MBR view vs sgdisk -v", [LIST, "--check", gpt],
                      ["sgdisk", "-v", gpt], 0.5)
        ok &= compare("--check, 56 logical partitions vs sfdisk --verify", [LIST, "--check", mbr],
                      ["sfdisk", "--verify", mbr], 0.7)
        ok &= compare("listing, 56 logical partitions vs sfdisk -d", [LIST, mbr], ["sfdisk", "-d", mbr], 0.5)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
