#!/usr/bin/env python3
"""slicewatcher-list --gpt --json agrees with sfdisk --json on GUID partition
tables that sfdisk and sgdisk lay out themselves: starts, sizes, type and
partition GUIDs, names, attributes, the disk GUID and the usable range; and
without --gpt the same disks list their MBR as sfdisk reads it.
Usage: gpt_oracle_test.py LIST_BIN"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sfdisk_agreement_test import loop_device, make_image, run  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402
import unittest_main  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
MiB = 1 << 20
GiB = 1 << 30

# The keys of a drive and of a GPT partition in the GPT view, in order.
DRIVE_KEYS = ["number", "path", "name", "bytes", "sectorSize", "caption", "error", "table", "gpt",
              "partitions", "warnings", "physicalSectorSize", "findings", "identity"]
GPT_KEYS = ["index", "parentSlot", "chsStart", "chsEnd", "type", "typeName", "typeCode", "typeGuid",
            "partGuid", "name", "attributes", "active", "sectorsBefore", "sectorCount", "lbaStart",
            "lbaEnd", "problems", "details"]


def attribute_words(hex_digits):
    """The words sfdisk prints for a GPT attribute value, from its bits."""
    bits = int(hex_digits, 16)
    words = [w for bit, w in ((0, "RequiredPartition"), (1, "NoBlockIOProtocol"),
                              (2, "LegacyBIOSBootable")) if bits >> bit & 1]
    guid = [str(b) for b in range(48, 64) if bits >> b & 1]
    if guid:
        words.append("GUID:" + ",".join(guid))
    return " ".join(words)


# Where libsystemd-dev puts systemd's table of the discoverable partitions'
# type GUIDs.
SD_GPT_HEADER = "/usr/include/systemd/sd-gpt.h"


def systemd_gpt_types():
    """{name: GUID} of the types that systemd's sd-gpt.h defines, from its
    SD_GPT_NAME SD_ID128_MAKE(..) lines."""
    types = {}
    with open(SD_GPT_HEADER) as f:
        for line in f:
            m = re.match(r"#define SD_GPT_([A-Z0-9_]+)\s+SD_ID128_MAKE\(([0-9a-f,]+)\)", line)
            if m:
                h = m.group(2).replace(",", "").upper()
                types[m.group(1)] = "%s-%s-%s-%s-%s" % (h[:8], h[8:12], h[12:16], h[16:20], h[20:])
    return types


def listing(path, *flags):
    """slicewatcher-list's JSON for one path, with its stderr and exit status."""
    out = run(LIST, "--json", *flags, path, check=False)
    return load_listing(out.stdout)["drives"][0], out.stderr.decode(), out.returncode


def gpt_image(directory, name, size, script):
    return make_image(directory, name, size, "label: gpt\n" + script)


def sgdisk_image(directory, name, size, *args):
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        f.truncate(size)
    subprocess.run(["sgdisk", *args, path], capture_output=True, timeout=60, check=True)
    return path


class GptChecks:
    """The comparisons with sfdisk that every GPT disk here goes through."""

    def assertGptAgrees(self, path, size, sector_size=512):
        ours, err, status = listing(path, "--gpt")
        table = json.loads(run("sfdisk", "--json", path).stdout)["partitiontable"]
        self.assertEqual(table["label"], "gpt")
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "")
        self.assertEqual(list(ours), DRIVE_KEYS)
        self.assertEqual(ours["table"], "gpt")
        self.assertEqual(ours["bytes"], size)
        self.assertEqual(ours["sectorSize"], sector_size)
        self.assertEqual(table["sectorsize"], sector_size)
        gpt = ours["gpt"]
        self.assertEqual(gpt["header"], "primary")
        self.assertEqual(gpt["diskGuid"], table["id"])
        self.assertEqual(gpt["firstUsable"], table["firstlba"])
        self.assertEqual(gpt["lastUsable"], table["lastlba"])
        self.assertEqual(gpt["entrySize"], 128)
        self.assertEqual(gpt["entryCount"], int(table.get("table-length", 128)))
        theirs = table.get("partitions", [])
        self.assertEqual(len(ours["partitions"]), len(theirs))
        for p, q in zip(ours["partitions"], theirs):
            # attributeNames follows the attributes where a bit is set.
            keys = GPT_KEYS[:11] + ["attributeNames"] + GPT_KEYS[11:] if int(p["attributes"], 16) else GPT_KEYS
            self.assertEqual(list(p), keys)
            self.assertEqual(p["index"], int(q["node"][len(path):].lstrip("p")))
            self.assertEqual(p["lbaStart"], q["start"])
            self.assertEqual(p["sectorCount"], q["size"])
            self.assertEqual(p["lbaEnd"], q["start"] + q["size"])
            self.assertEqual(p["typeGuid"], q["type"])
            self.assertEqual(p["partGuid"], q["uuid"])
            self.assertEqual(p["name"], q.get("name", ""))
            self.assertEqual(attribute_words(p["attributes"]), q.get("attrs") or "")
            self.assertIn("(%s)" % (q.get("attrs") or "none"), p["details"])
            self.assertEqual(p["active"], "LegacyBIOSBootable" in (q.get("attrs") or ""))
            self.assertEqual(p["problems"], [])
            mb = q["size"] * sector_size >> 20
            self.assertIn("\r\nSize: %d MB\r\n" % mb, p["details"])
        self.assertMbrViewUnchanged(path)
        return ours

    def assertMbrViewUnchanged(self, path):
        """Without --gpt the disk lists its MBR, as sfdisk reads it as dos."""
        ours, err, status = listing(path)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(ours["table"], "mbr")
        self.assertNotIn("gpt", ours)
        self.assertNotIn(" - GPT", ours["caption"])
        mbr = json.loads(run("sfdisk", "--label-nested", "dos", "--json", path).stdout)["partitiontable"]
        self.assertEqual([(p["lbaStart"], p["sectorCount"], p["type"]) for p in ours["partitions"]],
                         [(p["start"], p["size"], int(p["type"], 16)) for p in mbr["partitions"]])
        self.assertTrue(all("chsStart" in p and "typeGuid" not in p for p in ours["partitions"]))


class GptAgainstSfdisk(GptChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("sfdisk", "sgdisk"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(tool + " is not installed")
        cls.tmp = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_types_names_and_attributes(self):
        size = 256 * MiB
        path = gpt_image(self.tmp.name, "types.img", size,
                         'size=32M, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B, name="EFI system", '
                         'attrs="RequiredPartition"\n'
                         'size=64M, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, name="Données ☃"\n'
                         'size=40M, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4, name="根 root", '
                         'attrs="LegacyBIOSBootable GUID:60,63"\n'
                         'start=160M, size=20M, type=0657FD6D-A4AB-43C4-84E5-0933C84B4F4F, name="swap"\n'
                         'size=8M, type=01234567-89AB-CDEF-0123-456789ABCDEF\n'
                         'size=8M, type=FE3A2A5D-4F32-41A7-B725-ACCC3285A309, attrs="GUID:48,52,56"\n'
                         'size=8M, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, attrs="GUID:60,62,63"\n'
                         'size=8M, type=4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709, attrs="GUID:59,60"\n')
        ours = self.assertGptAgrees(path, size)
        self.assertEqual(ours["gpt"]["mbr"], "protective")
        self.assertEqual(ours["gpt"]["warnings"], [])
        self.assertTrue(ours["caption"].endswith(" - GPT"))
        self.assertEqual([(p["typeCode"], p["type"]) for p in ours["partitions"]],
                         [("EF00", 0xEF), ("0700", 0x07), ("8300", 0x83), ("8200", 0x82), ("----", 0),
                          ("7F00", 0x7F), ("0700", 0x07), ("8304", 0x83)])
        self.assertEqual([p["typeName"] for p in ours["partitions"]],
                         ["EFI System", "Microsoft basic data", "Linux filesystem", "Linux swap", "unknown",
                          "ChromeOS kernel", "Microsoft basic data", "Linux root (x86-64)"])
        # The bits sfdisk wrote, in words by each entry's type; the same
        # words end the details' Attribute Meaning line.
        named = [(p["index"], p["attributeNames"]) for p in ours["partitions"] if "attributeNames" in p]
        self.assertEqual(named, [(1, ["required by the platform"]),
                                 (3, ["legacy BIOS bootable", "type-specific bits 60, 63"]),
                                 (6, ["priority 1", "tries left 1", "successful"]),
                                 (7, ["read-only", "hidden", "no drive letter"]),
                                 (8, ["grow file system", "read-only"])])
        for p in ours["partitions"]:
            if "attributeNames" in p:
                self.assertIn("\r\nAttribute Meaning: " + ", ".join(p["attributeNames"]) + "\r\n",
                              p["details"])
            else:
                self.assertNotIn("Attribute Meaning", p["details"])
        self.assertEqual(ours["partitions"][1]["name"], "Données ☃")

    def test_the_discoverable_partitions_as_systemd_lists_them(self):
        """Bit 60 is read-only on every root and /usr partition that systemd
        knows, and on its /home, /srv, /var and /var/tmp ones; other types
        of its table, a verity one among them, name it by number only."""
        types = systemd_gpt_types()
        discoverable = sorted(n for n in types if re.fullmatch(r"(ROOT|USR)_[A-Z0-9_]+", n) and "VERITY" not in n)
        self.assertGreaterEqual(len(discoverable), 42)  # 21 architectures when this was written
        discoverable += ["HOME", "SRV", "VAR", "TMP"]
        others = ["ESP", "XBOOTLDR", "SWAP", "USER_HOME", "LINUX_GENERIC", "ROOT_X86_64_VERITY",
                  "USR_ARM64_VERITY_SIG"]
        names = discoverable + others
        path = gpt_image(self.tmp.name, "discoverable.img", 80 * MiB,
                         "".join("size=1M, type=%s, attrs=\"GUID:60\"\n" % types[n] for n in names))
        ours, err, status = listing(path, "--gpt")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([p["typeGuid"] for p in ours["partitions"]], [types[n] for n in names])
        self.assertEqual({n: p["attributeNames"] for n, p in zip(names, ours["partitions"])},
                         {n: ["read-only"] if n in discoverable else ["type-specific bit 60"] for n in names})

    def test_an_array_of_256_entries_by_sgdisk(self):
        size = 128 * MiB
        path = sgdisk_image(self.tmp.name, "entries256.img", size, "--resize-table=256",
                            "-n", "1:0:+10M", "-t", "1:8300", "-c", "1:根 😀 first",
                            "-n", "200:0:+20M", "-t", "200:8200", "-c", "200:two hundred")
        ours = self.assertGptAgrees(path, size)
        self.assertEqual(ours["gpt"]["entryCount"], 256)
        self.assertEqual([p["index"] for p in ours["partitions"]], [1, 200])
        # sgdisk writes a character beyond the BMP as a surrogate pair.
        self.assertEqual(ours["partitions"][0]["name"], "根 😀 first")
        self.assertIn("GPT_ENTRY: 200 of 256 / HEADER: Primary", ours["partitions"][1]["details"])

    def test_an_array_of_4_entries(self):
        size = 64 * MiB
        path = gpt_image(self.tmp.name, "entries4.img", size,
                         "table-length: 4\nsize=8M, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\n"
                         "size=8M, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\n")
        ours = self.assertGptAgrees(path, size)
        self.assertEqual(ours["gpt"]["entryCount"], 4)

    def test_a_hybrid_mbr_by_sgdisk(self):
        size = 128 * MiB
        path = sgdisk_image(self.tmp.name, "hybrid.img", size,
                            "-n", "1:0:+20M", "-t", "1:0700", "-n", "2:0:+30M", "-t", "2:8300",
                            "-n", "3:0:+10M", "-t", "3:ef00")
        subprocess.run(["sgdisk", "-h", "1:2", path], capture_output=True, timeout=60, check=True)
        ours = self.assertGptAgrees(path, size)
        self.assertEqual(ours["gpt"]["mbr"], "hybrid")
        self.assertNotEqual(ours["gpt"]["warnings"], [])
        self.assertTrue(ours["caption"].endswith(" - GPT (hybrid MBR)"), ours["caption"])

    def test_a_disk_that_grew_keeps_its_backup_where_it_was(self):
        size = 64 * MiB
        path = gpt_image(self.tmp.name, "grown.img", size,
                         "size=8M, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\n")
        with open(path, "r+b") as f:  # truncate -s +100M
            f.truncate(size + 100 * MiB)
        ours, err, status = listing(path, "--gpt")
        self.assertEqual((status, err), (0, ""))
        last = (size + 100 * MiB) // 512 - 1
        misplaced = ("the backup header is valid at LBA %d, where the primary header puts it, but the disk's "
                     "last sector is LBA %d: the disk grew after it was partitioned" % (size // 512 - 1, last))
        self.assertEqual(ours["gpt"]["warnings"], [misplaced])
        codes = [f["code"] for f in ours["findings"]]
        self.assertIn("gpt-backup-misplaced", codes)
        self.assertNotIn("gpt-backup-invalid", codes)
        # sfdisk agrees that the backup is not at the end of the disk, and
        # that the protective entry no longer covers it.
        verify = run("sfdisk", "--verify", path, check=False)
        self.assertIn("The backup GPT table is not on the end of the device.", verify.stderr.decode())
        self.assertIn("pmbr-size", codes)

    def test_a_disk_over_2_tib_with_partitions_above_2_to_the_32(self):
        size = 3 << 40  # sparse
        path = gpt_image(self.tmp.name, "big.img", size,
                         "size=1T, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, name=data\n"
                         "start=2500G, size=300G, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4, name=high\n"
                         "type=0657FD6D-A4AB-43C4-84E5-0933C84B4F4F\n")
        ours = self.assertGptAgrees(path, size)
        self.assertGreater(ours["partitions"][1]["lbaStart"], 1 << 32)
        self.assertIn("Size: 307200 MB", ours["partitions"][1]["details"])
        self.assertIn("[3145728 MB/3072 GB] - GPT", ours["caption"])

    def test_no_valid_gpt_keeps_the_mbr_view_and_says_why(self):
        size = 64 * MiB
        path = gpt_image(self.tmp.name, "broken.img", size,
                         "size=8M, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\n")
        # Break both headers' signatures: LBA 1 and the last LBA.
        with open(path, "r+b") as f:
            for offset in (512, size - 512):
                f.seek(offset)
                f.write(b"XXXXXXXX")
        ours, err, status = listing(path, "--gpt")
        self.assertEqual(status, 0)
        self.assertEqual(ours["table"], "mbr")
        self.assertEqual(list(ours["gpt"]), ["error"])
        self.assertEqual(err, "%s: no valid GUID partition table: %s\n" % (path, ours["gpt"]["error"]))
        self.assertEqual([p["type"] for p in ours["partitions"]], [0xEE])
        text = run(LIST, "--gpt", path, check=False)
        self.assertEqual(text.returncode, 0)
        self.assertIn("System Name: EFI GPT [EE]", text.stdout.decode())

    def test_the_gpt_view_of_a_dos_disk_is_its_mbr_view(self):
        path = make_image(self.tmp.name, "dos.img", 64 * MiB,
                          "label: dos\nstart=2048, size=8M, type=83\nsize=8M, type=7, bootable\n")
        plain, _, _ = listing(path)
        gpt, err, status = listing(path, "--gpt")
        self.assertEqual((status, err), (0, ""))
        self.assertNotIn("gpt", gpt)
        self.assertEqual(gpt, plain)
        self.assertEqual(run(LIST, "--gpt", path).stdout, run(LIST, path).stdout)


class On4096ByteSectors(GptChecks, unittest.TestCase):
    """A loop device of 4096-byte logical sectors: the GPT header at LBA 1 of
    4096 bytes and 32 entries per sector; a dos label there too."""

    def setUp(self):
        for tool in ("sfdisk", "losetup"):
            if shutil.which(tool) is None:
                self.skipTest(tool + " is not installed")
        # Attaching a loop device needs root; CI runs as root, so there this
        # test runs or fails, never skips.
        if os.geteuid() != 0:
            self.skipTest("needs root to attach a loop device")
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def partitioned_device(self, script):
        image = os.path.join(self.tmp.name, "sectors4096.img")
        with open(image, "wb") as f:
            f.truncate(64 * MiB)
        device = self.enterContext(loop_device(self, image, "--sector-size", "4096", required=True))
        subprocess.run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", device],
                       input=script.format(dev=device).encode(), capture_output=True, timeout=60, check=True)
        return image, device

    def test_a_gpt_label(self):
        image, device = self.partitioned_device(
            "label: gpt\nstart=256, size=8M, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B, name=efi\n"
            "size=20M, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4, name=root\n")
        ours = self.assertGptAgrees(device, 64 * MiB, 4096)
        self.assertEqual([p["lbaStart"] for p in ours["partitions"]], [256, 2304])
        self.assertIn("\r\nSize: 20 MB\r\n", ours["partitions"][1]["details"])
        # The image file read as 4096-byte sectors says the same.
        image_view, _, _ = listing(image, "--gpt", "--sector-size", "4096")
        self.assertEqual(image_view["partitions"], ours["partitions"])
        # In 512-byte sectors the image's header is not where a GPT's is.
        wrong, err, _ = listing(image, "--gpt")
        self.assertEqual(wrong["table"], "mbr")
        self.assertIn("no valid GUID partition table", err)

    def test_a_dos_label(self):
        _, device = self.partitioned_device(
            "label: dos\nstart=256, size=8M, type=83\nsize=20M, type=7\n")
        ours, err, status = listing(device, "--gpt")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(ours["table"], "mbr")
        self.assertEqual(ours["sectorSize"], 4096)
        self.assertEqual([(p["lbaStart"], p["sectorCount"]) for p in ours["partitions"]],
                         [(256, 2048), (2304, 5120)])
        self.assertIn("\r\nSize: 20 MB\r\n", ours["partitions"][1]["details"])



if __name__ == "__main__":
    unittest_main.main()
