#!/usr/bin/env python3
"""slicewatcher-list --json agrees with sfdisk --json on images that sfdisk
partitions itself, and on a loop device. Usage: sfdisk_agreement_test.py LIST_BIN"""

import contextlib
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402
import unittest_main  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
MiB = 1 << 20


def run(*args, check=True):
    return subprocess.run(args, capture_output=True, timeout=60, check=check)


def make_image(directory, name, size, script):
    """An image of `size` bytes (sparse) partitioned by sfdisk from `script`;
    `{dev}` in the script stands for the image's path."""
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        f.truncate(size)
    subprocess.run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", path],
                   input=script.format(dev=path).encode(), capture_output=True, timeout=60, check=True)
    return path


@contextlib.contextmanager
def loop_device(test, image, *flags, required=False):
    """The image attached to a free loop device with losetup's `flags`, and
    detached again afterwards. Where losetup cannot attach, the test is
    skipped, or fails when `required`."""
    attach = run("losetup", "--find", "--show", *flags, image, check=False)
    if attach.returncode != 0:
        why = "losetup cannot attach here: " + attach.stderr.decode().strip()
        if required:
            test.fail(why)
        test.skipTest(why)
    device = attach.stdout.decode().strip()
    try:
        yield device
    finally:
        run("losetup", "--detach", device, check=False)


def sfdisk_partitions(path):
    """sfdisk's view: every partition but the extended containers, which
    slicewatcher lists only with --containers."""
    table = json.loads(run("sfdisk", "--json", path).stdout)["partitiontable"]
    parts = []
    for p in table.get("partitions", []):
        number = int(p["node"][len(path):].lstrip("p"))
        parts.append({"number": number, "start": p["start"], "size": p["size"],
                      "type": int(p["type"], 16), "bootable": bool(p.get("bootable", False))})
    return parts


def slicewatcher(path, *flags):
    out = run(LIST, "--json", *flags, path)
    return load_listing(out.stdout)["drives"][0]


class AgainstSfdisk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("sfdisk") is None:
            raise unittest.SkipTest("sfdisk is not installed")
        cls.tmp = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def assertAgrees(self, path, size):
        ours = slicewatcher(path)
        theirs = sfdisk_partitions(path)
        self.assertIsNone(ours["error"])
        self.assertEqual(ours["bytes"], size)
        extended = {p["number"]: p for p in theirs if p["type"] in (0x05, 0x0F)}
        want = sorted((p["start"], p["size"], p["type"], p["bootable"],
                       0 if p["number"] <= 4 else next(iter(extended)))
                      for p in theirs if p["type"] not in (0x05, 0x0F))
        got = sorted((p["lbaStart"], p["sectorCount"], p["type"], p["active"], p["parentSlot"])
                     for p in ours["partitions"])
        self.assertEqual(got, want)
        for p in ours["partitions"]:
            self.assertEqual(p["lbaEnd"], p["lbaStart"] + p["sectorCount"])

        # With containers the extended partition itself is listed too, in its
        # MBR slot's place, followed by its chain: the logical partitions and
        # the links between their EBRs.
        shown = slicewatcher(path, "--containers")["partitions"]
        logicals = [p for p in theirs if p["number"] > 4]
        for number, ext in extended.items():
            i = next(k for k, p in enumerate(shown)
                     if p["parentSlot"] == 0 and p["lbaStart"] == ext["start"])
            self.assertEqual(shown[i]["sectorCount"], ext["size"])
            chain = list(itertools.takewhile(lambda p: p["parentSlot"] != 0, shown[i + 1:]))
            self.assertTrue(all(p["parentSlot"] == number for p in chain))
            links = [p for p in chain if p["type"] in (0x05, 0x0F)]
            self.assertEqual(len(chain) - len(links), len(logicals))
            self.assertEqual(len(links), max(len(logicals) - 1, 0))
        return ours

    def test_primaries_with_gaps_and_a_bootable_flag(self):
        size = 64 * MiB
        path = make_image(self.tmp.name, "primaries.img", size,
                          "label: dos\nstart=2048, size=8M, type=83\n"
                          "start=30M, size=10M, type=7, bootable\n"
                          "start=45M, size=1M, type=c\nstart=50M, type=82\n")
        ours = self.assertAgrees(path, size)
        self.assertEqual([p["active"] for p in ours["partitions"]], [False, True, False, False])

    def test_dozens_of_logicals_in_a_dos_extended_partition(self):
        size = 256 * MiB
        logicals = "".join("{dev}%d : size=2M, type=83\n" % n for n in range(5, 5 + 50))
        path = make_image(self.tmp.name, "logicals.img", size,
                          "label: dos\n{dev}1 : start=2048, size=20M, type=7\n"
                          "{dev}2 : size=200M, type=5\n" + logicals)
        ours = self.assertAgrees(path, size)
        self.assertEqual(len(ours["partitions"]), 51)
        self.assertTrue(all(p["details"].endswith("Partition is: Extended / Is Active: No")
                            for p in ours["partitions"][1:]))

    def test_lba_extended_partition_with_gaps_between_logicals(self):
        size = 128 * MiB
        path = make_image(self.tmp.name, "lba.img", size,
                          "label: dos\n{dev}1 : start=2048, size=100M, type=f\n"
                          "{dev}5 : start=4096, size=10M, type=b\n"
                          "{dev}6 : start=40M, size=10M, type=82\n"
                          "{dev}7 : start=80M, size=5M, type=e\n"
                          "{dev}3 : start=110M, size=10M, type=83\n")
        self.assertAgrees(path, size)

    def test_a_disk_near_2_tib(self):
        size = (1 << 41) - MiB
        path = make_image(self.tmp.name, "big.img", size,
                          "label: dos\n{dev}1 : start=2048, size=1000G, type=7\n"
                          "{dev}2 : size=900G, type=f\n"
                          "{dev}5 : size=500G, type=83\n{dev}6 : type=83\n"
                          "{dev}3 : type=82\n")
        ours = self.assertAgrees(path, size)
        self.assertIn("[2097151 MB/2047 GB]", ours["caption"])
        self.assertGreater(ours["partitions"][-1]["lbaEnd"], 1 << 31)


    def test_a_4096_byte_sector_loop_device(self):
        """A disk whose logical sectors are 4096 bytes: every table position
        counts 4096-byte sectors, and the EBRs lie at sector x 4096. Read at
        sector x 512, the primaries would be found at an eighth of their
        place and no logical partition at all."""
        if shutil.which("losetup") is None:
            self.skipTest("losetup is not installed")
        # Attaching a loop device needs root; CI runs as root, so there this
        # test runs or fails, never skips.
        if os.geteuid() != 0:
            self.skipTest("needs root to attach a loop device")
        size = 64 * MiB
        image = os.path.join(self.tmp.name, "sectors4096.img")
        with open(image, "wb") as f:
            f.truncate(size)
        with loop_device(self, image, "--sector-size", "4096", required=True) as device:
            # sfdisk lays the table out on the device itself, in its 4096-byte
            # sectors; the image file is all the device writes to.
            script = ("label: dos\n{dev}p1 : start=256, size=4M, type=c, bootable\n"
                      "{dev}p2 : size=16M, type=83\n{dev}p3 : size=36M, type=f\n"
                      "{dev}p5 : size=6M, type=83\n{dev}p6 : size=5M, type=82\n"
                      "{dev}p4 : size=7M, type=7\n")
            subprocess.run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", device],
                           input=script.format(dev=device).encode(), capture_output=True,
                           timeout=60, check=True)
            table = json.loads(run("sfdisk", "--json", device).stdout)["partitiontable"]
            self.assertEqual(table["sectorsize"], 4096)
            ours = self.assertAgrees(device, size)
            self.assertEqual([(p["parentSlot"], p["lbaStart"]) for p in ours["partitions"]],
                             [(0, 256), (0, 1280), (3, 5632), (3, 7424), (0, 14592)],
                             "1 MiB is sector 256 of 4096 bytes")

class OnALoopDevice(unittest.TestCase):
    def test_end_to_end(self):
        if shutil.which("losetup") is None:
            self.skipTest("losetup is not installed")
        if os.geteuid() != 0:
            self.skipTest("needs root to attach a loop device")
        with tempfile.TemporaryDirectory() as tmp:
            path = make_image(tmp, "loop.img", 32 * MiB,
                              "label: dos\n{dev}1 : start=2048, size=4M, type=c, bootable\n"
                              "{dev}2 : size=20M, type=5\n{dev}5 : size=5M, type=83\n"
                              "{dev}6 : size=5M, type=82\n")
            with loop_device(self, path, "--read-only") as device:
                ours = slicewatcher(device)
                self.assertEqual(ours["path"], device)
                self.assertEqual(ours["bytes"], 32 * MiB)
                theirs = sfdisk_partitions(device)
                self.assertEqual(sorted(p["lbaStart"] for p in ours["partitions"]),
                                 sorted(p["start"] for p in theirs if p["type"] != 5))
                # Without paths the drive map finds the attached loop device.
                listing = load_listing(run(LIST, "--json", check=False).stdout)
                self.assertIn(device, [d["path"] for d in listing["drives"]])


if __name__ == "__main__":
    unittest_main.main()
