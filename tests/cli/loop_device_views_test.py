#!/usr/bin/env python3
"""What a loop device shows beside its table: the kernel's view of it, its
physical sector size, and its image read with the wrong sector size.

This kernel does not scan loop devices for partitions by itself, so the
partitions it uses are set by hand with partx, addpart, delpart and
resizepart, and the table on the disk is changed behind its back with
sfdisk --no-reread --no-tell-kernel. slicewatcher-list --json must report
kernel-differs, kernel-missing and kernel-extra where they differ, and no
kernel finding where they agree. A loop device of 4096-byte sectors reports
its physical sector size, and its image read as a file in 512-byte sectors
is found to hold a table written for 4096, which --sector-size auto then
lists as sfdisk lists the device.

Needs root and loop devices, losetup, sfdisk, partx, addpart, delpart and
resizepart; skips (77) where any is missing, and fails instead when CI is
set.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import system_tools_path  # noqa: E402,F401 (the sbin directories on PATH)
from listing_schema import load_listing  # noqa: E402

LIST = None
TOOLS = ("losetup", "sfdisk", "partx", "addpart", "delpart", "resizepart")
ADVICE = "the kernel still uses the old table: run partprobe, or reboot"


def run(*args, stdin=None):
    done = subprocess.run(list(args), input=stdin, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("%s: %s%s" % (" ".join(args), done.stdout, done.stderr))
    return done.stdout


class LoopDevice:
    """A loop device over a fresh 64 MiB image, detached afterwards."""

    def __init__(self, sector_size=512):
        self.dir = tempfile.TemporaryDirectory()
        self.image = os.path.join(self.dir.name, "disk.img")
        with open(self.image, "wb") as f:
            f.truncate(64 << 20)
        self.device = run("losetup", "--find", "--show", "--sector-size", str(sector_size),
                          self.image).strip()

    def close(self):
        subprocess.run(["losetup", "--detach", self.device], capture_output=True, timeout=60)
        self.dir.cleanup()


def kernel_findings(device):
    listed = subprocess.run([LIST, "--json", device], capture_output=True, text=True, timeout=60)
    assert listed.returncode == 0, listed.stderr
    drive = load_listing(listed.stdout)["drives"][0]
    return drive, [(f["code"], f["text"]) for f in drive["findings"] if f["code"].startswith("kernel-")]


DOS = "label: dos\nstart=2048, size=8192, type=83\nstart=10240, size=40960, type=5\n" \
      "start=12288, size=4096, type=83\n"


class KernelView(unittest.TestCase):
    def setUp(self):
        self.loop = LoopDevice()
        self.addCleanup(self.loop.close)
        self.dev = self.loop.device

    def codes(self):
        return sorted(code for code, _ in kernel_findings(self.dev)[1])

    def test_partitions_set_by_hand_against_an_mbr(self):
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", self.dev, stdin=DOS)
        # Not scanned: the kernel has none of the three, and one note says
        # why, not a kernel-missing for each.
        self.assertEqual(self.codes(), ["kernel-no-scan"])
        run("partx", "-a", self.dev)
        self.assertEqual(self.codes(), [])
        run("delpart", self.dev, "5")
        _, found = kernel_findings(self.dev)
        self.assertEqual(found, [("kernel-missing", "partition 5 (sectors 12288..16383) is in the table on "
                                  "the disk, but the kernel does not use it; " + ADVICE)])
        run("addpart", self.dev, "5", "12288", "4096")
        run("resizepart", self.dev, "1", "4096")
        _, found = kernel_findings(self.dev)
        self.assertEqual(found, [("kernel-differs", "partition 1 is sectors 2048..10239 in the table on the "
                                  "disk, but sectors 2048..6143 to the kernel; " + ADVICE)])
        run("resizepart", self.dev, "1", "8192")
        run("addpart", self.dev, "7", "20480", "2048")
        _, found = kernel_findings(self.dev)
        self.assertEqual(found, [("kernel-extra", "the kernel uses partition 7 (sectors 20480..22527), which "
                                  "the table on the disk does not have; " + ADVICE)])

    def test_a_table_changed_behind_the_kernels_back(self):
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", self.dev, stdin=DOS)
        run("partx", "-a", self.dev)
        self.assertEqual(self.codes(), [])
        changed = DOS.replace("size=8192, type=83", "size=6144, type=83")
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", self.dev, stdin=changed)
        _, found = kernel_findings(self.dev)
        self.assertEqual(found, [("kernel-differs", "partition 1 is sectors 2048..8191 in the table on the "
                                  "disk, but sectors 2048..10239 to the kernel; " + ADVICE)])

    def test_the_gpt_is_the_kernels_table_in_either_view(self):
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", self.dev,
            stdin="label: gpt\nstart=2048, size=8192\nstart=10240, size=8192\n")
        run("partx", "-a", self.dev)
        self.assertEqual(self.codes(), [])
        run("delpart", self.dev, "2")
        for extra in ([], ["--gpt"]):
            listed = subprocess.run([LIST, "--json", *extra, self.dev], capture_output=True, text=True,
                                    timeout=60)
            codes = [f["code"] for f in load_listing(listed.stdout)["drives"][0]["findings"]
                     if f["code"].startswith("kernel-")]
            self.assertEqual(codes, ["kernel-missing"], extra)


class PhysicalSectorSize(unittest.TestCase):
    def test_a_loop_device_of_4096_byte_sectors(self):
        loop = LoopDevice(sector_size=4096)
        self.addCleanup(loop.close)
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", loop.device,
            stdin="label: dos\nstart=256, size=2048, type=83\n")
        drive, _ = kernel_findings(loop.device)
        self.assertEqual(drive["sectorSize"], 4096)
        self.assertEqual(drive["physicalSectorSize"], 4096)


class WrittenForAnotherSectorSize(unittest.TestCase):
    """A 4096-byte loop device's image read as a file, in 512-byte sectors."""

    def check(self, script, gpt_view):
        loop = LoopDevice(sector_size=4096)
        self.addCleanup(loop.close)
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", loop.device, stdin=script)
        expected = [(p["start"], p["size"]) for p in json.loads(run("sfdisk", "--json", loop.device))
                    ["partitiontable"]["partitions"]]
        view = ["--gpt"] if gpt_view else []
        plain = load_listing(run(LIST, "--json", "--containers", *view, loop.image))["drives"][0]
        self.assertEqual(plain["sectorSize"], 512)
        # The findings that follow only from the wrong size are left out,
        # and the one left says so.
        self.assertEqual([f["code"] for f in plain["findings"]], ["sector-size-mismatch"])
        self.assertRegex(plain["findings"][0]["text"],
                         r"^the partition table was written for 4096-byte sectors; read the image with "
                         r"--sector-size 4096 \(\d+ findings? that follows? only from reading it at the wrong "
                         r"size (is|are) left out\)$")
        self.assertEqual(plain["findings"][0]["fix"], "slicewatcher-list --sector-size 4096 " + loop.image)
        auto = load_listing(run(LIST, "--json", "--containers", "--sector-size", "auto", *view,
                              loop.image))["drives"][0]
        self.assertEqual(auto["sectorSize"], 4096)
        self.assertNotIn("sector-size-mismatch", [f["code"] for f in auto["findings"]])
        # What sfdisk lists for the device, extended container included;
        # the listing's links to further EBRs are not partitions.
        listed = [(p["lbaStart"], p["sectorCount"]) for p in auto["partitions"]
                  if not (p["parentSlot"] != 0 and p["type"] in (5, 15))]
        self.assertEqual(sorted(listed), sorted(expected))

    def test_an_mbr_with_logical_partitions(self):
        self.check("label: dos\nstart=256, size=2048, type=83\nstart=4096, size=8192, type=5\n"
                   "start=4352, size=1024, type=83\nstart=5632, size=1024, type=82\n", False)

    def test_a_gpt(self):
        self.check("label: gpt\nstart=256, size=2048\nstart=4096, size=4096\n", True)


def missing_prerequisite():
    if os.geteuid() != 0:
        return "needs root to attach loop devices and set their partitions"
    if not os.path.exists("/dev/loop-control"):
        return "no loop devices in this kernel"
    for tool in TOOLS:
        if shutil.which(tool) is None:
            return tool + " is not installed"
    return None


def main():
    global LIST
    LIST = sys.argv[1]
    why = missing_prerequisite()
    if why:
        print(("CI must run the loop device tests: " if os.environ.get("CI") else "skipped: ") + why)
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])


if __name__ == "__main__":
    main()
