#!/usr/bin/env python3
"""slicewatcher-list on disks that are not one plain table, made with the real
tools: hybrid ISO images as xorriso writes them (with a GPT at LBA 1, with an
Apple partition map beside it, without a GPT, at a partition offset), blank
disks, and file systems made on the whole disk (mkfs.vfat, mkfs.exfat,
mkfs.ntfs, mkfs.ext4). Each row names the codes --check gives and the table
the listing reads; none of them is an error.
Usage: not_one_table_test.py LIST_BIN"""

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


def run(*args, check=True, input=None):
    return subprocess.run(args, capture_output=True, timeout=120, check=check, input=input)


def listing(path, *flags):
    """The drive's JSON record with flags, and the exit status of --check."""
    out = run(LIST, "--json", *flags, path, check=False)
    status = run(LIST, "--check", *flags, path, check=False).returncode
    return load_listing(out.stdout)["drives"][0], status


def codes(drive):
    return sorted({f["code"] for f in drive["findings"]})


class NotOneTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="slicewatcher-not-one-table-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def need(self, *tools):
        for tool in tools:
            if shutil.which(tool) is None:
                self.skipTest(tool + " is not installed")

    def path(self, name):
        return os.path.join(self.dir, name)

    def iso(self, name, *options, template=bytes(432)):
        """An ISO image with an EFI boot image, as the distributions' live
        images are made: xorriso takes any 432 bytes as its MBR template."""
        self.need("xorriso", "mkfs.vfat")
        tree = self.path(name + ".tree")
        os.makedirs(os.path.join(tree, "EFI", "boot"), exist_ok=True)
        with open(os.path.join(tree, "EFI", "boot", "bootx64.efi"), "wb") as f:
            f.write(os.urandom(64 * 1024))
        efi = os.path.join(tree, "efi.img")
        with open(efi, "wb") as f:
            f.truncate(1440 * 1024)
        run("mkfs.vfat", efi)
        mbr = self.path(name + ".mbr")
        with open(mbr, "wb") as f:
            f.write(template)
        image = self.path(name)
        run("xorriso", "-as", "mkisofs", "-o", image, "-isohybrid-mbr", mbr, *options, "-e", "efi.img",
            "-no-emul-boot", tree)
        return image

    def whole_disk(self, name, size, *mkfs):
        self.need(mkfs[0])
        image = self.path(name)
        with open(image, "wb") as f:
            f.truncate(size)
        run(*mkfs, image)
        return image

    def test_hybrid_iso_images_are_one_image_not_overlaps(self):
        # An APM beside the MBR needs a template that starts as isohybrid's does.
        apm_template = bytes([0x33, 0xED]) + bytes([0x90] * 30) + bytes(400)
        rows = [
            ("GPT at LBA 1", self.iso("gpt.iso", "-isohybrid-gpt-basdat"), True),
            ("GPT and APM", self.iso("apm.iso", "-isohybrid-gpt-basdat", "-isohybrid-apm-hfsplus",
                                     template=apm_template), True),
            ("no GPT", self.iso("plain.iso"), False),
            ("partition offset", self.iso("offset.iso", "-partition_offset", "16", "-isohybrid-gpt-basdat"), True),
        ]
        for what, image, gpt in rows:
            with self.subTest(what):
                drive, status = listing(image)
                self.assertEqual(status, 0, drive["findings"])
                self.assertEqual(drive["table"], "mbr")
                self.assertIn("iso-hybrid", codes(drive))
                self.assertNotIn("overlap", codes(drive))
                self.assertFalse([f for f in drive["findings"] if f["severity"] != "note"], drive["findings"])
                text = [f["text"] for f in drive["findings"] if f["code"] == "iso-hybrid"][0]
                self.assertEqual(text, "entry 1 is the ISO 9660 image itself" +
                                 ("; the GPT at LBA 1 describes the same image" if gpt else ""))
                # --gpt lists the GPT xorriso wrote, its image entry included.
                drive, status = listing(image, "--gpt")
                self.assertEqual(status, 0, drive["findings"])
                if gpt:
                    self.assertEqual((drive["table"], drive["gpt"]["mbr"]), ("gpt", "none"))
                    self.assertEqual(len(drive["partitions"]), 2)
                    self.assertIn("mbr-and-gpt", codes(drive))
                    self.assertNotIn("gpt-outside-usable", codes(drive))
                else:
                    self.assertEqual(drive["table"], "mbr")

    def test_a_hybrid_mbr_that_disagrees_with_its_gpt_is_still_an_error(self):
        self.need("sgdisk")
        image = self.path("hybrid.img")
        with open(image, "wb") as f:
            f.truncate(32 * MiB)
        run("sgdisk", "-n", "1:2048:+8M", "-n", "2:0:+8M", "-h", "1", image)
        with open(image, "r+b") as f:  # the hybrid entry (not 0xEE) starts a sector later
            for entry in range(446, 510, 16):
                f.seek(entry + 4)
                if f.read(1) not in (b"\0", b"\xee"):
                    f.seek(entry + 8)
                    start = int.from_bytes(f.read(4), "little")
                    f.seek(entry + 8)
                    f.write((start + 1).to_bytes(4, "little"))
        drive, status = listing(image)
        self.assertIn("hybrid-mismatch", codes(drive))
        self.assertEqual(status & 4, 4)

    def test_a_disk_without_a_table(self):
        blank = self.path("blank.img")
        with open(blank, "wb") as f:
            f.truncate(4 * MiB)
        rows = [
            # (what, image, codes, codes with --contents, the whole-disk line)
            ("blank", blank, ["no-table"], ["no-table"], "Whole disk: none found"),
            ("FAT32", self.whole_disk("fat.img", 40 * MiB, "mkfs.vfat", "-F", "32", "-n", "STICK"),
             ["whole-disk-filesystem"], ["whole-disk-filesystem"], 'Whole disk: vfat FAT32, label "STICK"'),
            ("FAT16", self.whole_disk("fat16.img", 16 * MiB, "mkfs.vfat", "-F", "16"),
             ["whole-disk-filesystem"], ["whole-disk-filesystem"], "Whole disk: vfat FAT16"),
            ("exFAT", self.whole_disk("exfat.img", 16 * MiB, "mkfs.exfat", "-L", "STICK"),
             ["whole-disk-filesystem"], ["whole-disk-filesystem"], 'Whole disk: exfat 1.0, label "STICK"'),
            ("NTFS", self.whole_disk("ntfs.img", 16 * MiB, "mkfs.ntfs", "-q", "-Q", "-F", "-L", "STICK"),
             ["whole-disk-filesystem"], ["whole-disk-filesystem"], 'Whole disk: ntfs, label "STICK"'),
            ("ext4", self.whole_disk("ext4.img", 16 * MiB, "mkfs.ext4", "-q", "-L", "STICK"),
             ["no-table"], ["whole-disk-filesystem"], 'Whole disk: ext4 1.0, label "STICK"'),
        ]
        for what, image, plain, probed, line in rows:
            with self.subTest(what):
                drive, status = listing(image)
                self.assertEqual((status, drive["table"], drive["error"], drive["partitions"]), (0, None, None, []))
                self.assertEqual(codes(drive), plain)
                drive, status = listing(image, "--contents")
                self.assertEqual((status, drive["table"], drive["free"]), (0, None, []))
                self.assertEqual(codes(drive), probed)
                found = drive["wholeDisk"]["contents"]
                self.assertEqual(found is not None, probed == ["whole-disk-filesystem"])
                out = run(LIST, "--contents", image)
                text = out.stdout.decode()
                self.assertIn("\n\n" + line + "\n", text)
                self.assertNotIn("Unallocated", text)
                self.assertNotIn("LBA_START", text)

    def test_a_fat_file_system_inside_a_table_leaves_the_table(self):
        # mkfs.vfat on a partition: sector 0 is sfdisk's MBR, and stays one.
        self.need("sfdisk", "mkfs.vfat")
        image = self.path("stick.img")
        with open(image, "wb") as f:
            f.truncate(40 * MiB)
        run("sfdisk", "-q", "--no-reread", "--no-tell-kernel", image, input=b"start=2048, type=c, bootable\n")
        run("mkfs.vfat", "-F", "32", "--offset", "2048", image, str((40 * MiB - MiB) // 1024))
        drive, status = listing(image, "--contents")
        self.assertEqual((status, drive["table"], len(drive["partitions"])), (0, "mbr", 1))
        self.assertEqual(codes(drive), [])
        self.assertEqual(drive["partitions"][0]["contents"]["type"], "vfat")

    def test_a_table_inside_a_partition_is_named_where_no_file_system_is(self):
        self.need("sfdisk")
        inner = self.path("inner.img")
        with open(inner, "wb") as f:
            f.truncate(4 * MiB)
        run("sfdisk", "-q", "--no-reread", "--no-tell-kernel", inner, input=b"start=2048, type=83\n")
        outer = self.path("outer.img")
        with open(outer, "wb") as f:
            f.truncate(20 * MiB)
        run("sfdisk", "-q", "--no-reread", "--no-tell-kernel", outer, input=b"start=2048, type=83\n")
        with open(inner, "rb") as src, open(outer, "r+b") as dst:
            dst.seek(2048 * 512)
            dst.write(src.read(512))
        drive, _ = listing(outer, "--contents")
        self.assertEqual(drive["partitions"][0]["contentsPartitionTable"], "dos")
        self.assertIn("\nContents: holds a dos partition table\n", run(LIST, "--contents", outer).stdout.decode())


if __name__ == "__main__":
    unittest_main.main()
