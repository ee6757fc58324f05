#!/usr/bin/env python3
"""slicewatcher-list.exe under Wine writes the same bytes as the Linux
slicewatcher-list on the same images, apart from the paths: JSON and text,
with and without --containers and --gpt, stdout, stderr and exit status.
Usage: json_agreement_test.py WINE LIST_EXE HOST_LIST"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402

WINE, LIST_EXE, HOST_LIST = sys.argv[1:4]
MiB = 1 << 20


def run(args):
    r = subprocess.run(args, capture_output=True, timeout=120, env=os.environ)
    return r.returncode, r.stdout, r.stderr


def sfdisk_image(path, size, script):
    """An image laid out by sfdisk itself, not by our code; `{dev}` in the
    script stands for the image's path."""
    with open(path, "wb") as f:
        f.truncate(size)
    subprocess.run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", path],
                   input=script.format(dev=path).encode(), capture_output=True, timeout=60, check=True)


def entry(status, ptype, start, count):
    # CHS fields as 0xFE/0xFF/0xFF: what tools write past the CHS range.
    return struct.pack("<B3sB3sII", status, b"\xfe\xff\xff", ptype, b"\xfe\xff\xff", start, count)


def mbr(entries):
    table = b"".join(entries).ljust(64, b"\0")
    return b"\0" * 446 + table + b"\x55\xaa"


def raw_image(path, size, sectors):
    """An image of `size` bytes (sparse) with the given 512-byte sectors."""
    with open(path, "wb") as f:
        f.truncate(size)
        for number, data in sectors.items():
            f.seek(number * 512)
            f.write(data)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Agreement(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.dir.name
        p = lambda name: os.path.join(d, name)
        cls.images = []

        def add(name):
            cls.images.append(p(name))
            return p(name)

        sfdisk_image(add("dos.img"), 64 * MiB,
                     "label: dos\n"
                     "{dev}1 : start=2048, size=8M, type=7, bootable\n"
                     "{dev}2 : size=8M, type=c\n"
                     "{dev}3 : size=40M, type=f\n"
                     "{dev}5 : size=10M, type=83\n"
                     "{dev}6 : size=10M, type=82\n"
                     "{dev}7 : size=10M, type=a5\n")
        # Logical partitions past 4 GiB, read at offsets whose high half is set.
        sfdisk_image(add("past-4gib.img"), 6 << 30,
                     "label: dos\n"
                     "{dev}1 : start=2048, size=4G, type=83\n"
                     "{dev}2 : size=1G, type=5\n"
                     "{dev}5 : size=300M, type=7\n"
                     "{dev}6 : size=300M, type=b\n")
        sfdisk_image(add("gpt.img"), 16 * MiB,
                     "label: gpt\n"
                     "start=2048, size=4M, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B, name=\"EFI system\"\n"
                     "size=4M, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4, name=\"d\xc3\xafsk\"\n")
        # Crafted by hand: a chain that links back to itself, no signature, a
        # protective MBR with no GPT behind it, every field at its maximum,
        # and files too short for a table.
        raw_image(add("ebr-cycle.img"), 8 * MiB, {
            0: mbr([entry(0, 0x05, 2048, 8192)]),
            2048: mbr([entry(0, 0x83, 63, 1000), entry(0, 0x05, 0, 8192)]),
        })
        raw_image(add("no-signature.img"), 1 * MiB, {0: b"\0" * 446 + entry(0x80, 0x07, 63, 100) + b"\0" * 50})
        raw_image(add("protective-only.img"), 1 * MiB, {0: mbr([entry(0, 0xEE, 1, 2047)])})
        raw_image(add("maximum.img"), 2 * MiB, {0: mbr([entry(0xFF, 0xFF, 0xFFFFFFFF, 0xFFFFFFFF)] * 4)})
        raw_image(add("empty.img"), 0, {})
        raw_image(add("short.img"), 100, {})
        cls.images.append(p("missing.img"))
        # Why a file is missing, in each system's words: the C library's on
        # Linux, the system's own on Windows (list_exe_test checks those).
        cls.reasons = []
        for tool, path in ((HOST_LIST, p("missing.img")), (LIST_EXE, windows_path(p("missing.img")))):
            err = run(([] if tool == HOST_LIST else [WINE]) + [tool, path])[2].decode()
            cls.reasons.append(err[err.rindex(" (") + 2:err.rindex(")")].encode())

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def compare(self, options, images=None):
        images = self.images if images is None else images
        host = run([HOST_LIST] + options + images)
        win = run([WINE, LIST_EXE] + options + [windows_path(i) for i in images])
        # The Windows output with its paths put back to the Linux ones: as
        # written raw (text, stderr) and inside JSON strings.
        out, err = win[1], win[2]
        for image in images:
            w, h = windows_path(image), image
            for a, b in ((w, h), (json.dumps(w)[1:-1], json.dumps(h)[1:-1])):
                out = out.replace(a.encode(), b.encode())
                err = err.replace(a.encode(), b.encode())
        host_reason, windows_reason = self.reasons
        self.assertNotEqual(windows_reason, host_reason, "the C library's words on Windows")
        out = out.replace(b"(" + windows_reason + b")", b"(" + host_reason + b")")
        err = err.replace(b"(" + windows_reason + b")", b"(" + host_reason + b")")
        self.assertEqual(win[0], host[0], f"exit status; stderr: {win[2]!r}")
        self.assertEqual(err, host[2])
        self.assertEqual(out, host[1])
        if "--json" in options:
            load_listing(win[1])
        return host

    def test_json(self):
        host = self.compare(["--json"])
        self.assertEqual(host[0], 1)  # the missing file and the short ones
        drives = load_listing(host[1])["drives"]
        self.assertEqual(len(drives), len(self.images))
        self.assertGreater(len(drives[0]["partitions"]), 4, "the logical partitions were read")

    def test_check(self):
        # The same lines and the same bit mask of an exit status.
        host = self.compare(["--check"])
        self.assertTrue(host[0] & 1, "the missing file")
        self.compare(["--check", "--gpt"])
        self.compare(["--check", "--json"])

    def test_json_with_containers(self):
        self.compare(["--json", "--containers"])

    def test_json_gpt(self):
        self.compare(["--json", "--gpt"])

    def test_text(self):
        self.compare([])

    def test_text_with_containers_and_gpt(self):
        self.compare(["--containers", "--gpt"])

    def test_sector_size(self):
        self.compare(["--json", "--sector-size", "4096"], self.images[:3])

    def test_demo(self):
        self.compare(["--json", "--demo"], [])
        self.compare(["--json", "--gpt", "--demo"], [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
