#!/usr/bin/env python3
"""slicewatcher-list --check against sfdisk --verify, sgdisk -v and parted, on
layouts that the tools make themselves (and then grow, shrink or damage as a
disk would be): wherever a tool finds a problem, --check reports an error or
a warning, and on a layout that the tools call clean it reports none. The
catalogue calls two things problems that the tools do not: a hybrid MBR,
and two GPT entries that share a unique partition GUID.
Usage: check_oracle_test.py LIST_BIN"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sfdisk_agreement_test import make_image, run  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402
import unittest_main  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
MiB = 1 << 20

# What the tools say of a problem. sfdisk --verify exits with 0 whatever it
# finds; it counts some problems ("1 error detected") and only prints others.
# Its "PMBR size mismatch" is the catalogue's pmbr-size, a note.
SFDISK_PROBLEM = re.compile(r"\b[1-9][0-9]* errors? detected|corrupt|not on the end|greater than the maximum")
# Its "Warning: There is a gap" after the array is about sfdisk's 1 MiB
# alignment, not a fault.
SGDISK_PROBLEM = re.compile(r"Identified [0-9]+ problems|Warning!|Invalid CRC|Caution|ERROR")


def sfdisk_problem(path):
    out = run("sfdisk", "--verify", path, check=False)
    text = (out.stdout + out.stderr).decode()
    return bool(SFDISK_PROBLEM.search(text)), text


def sgdisk_problem(path):
    # sgdisk -v reads only; its "kernel is still using the old table" is
    # about writing and never printed here.
    out = run("sgdisk", "-v", path, check=False)
    text = (out.stdout + out.stderr).decode()
    return bool(SGDISK_PROBLEM.search(text)) or out.returncode != 0, text


def parted_problem(path):
    # parted refuses a table it finds broken ("unrecognised disk label",
    # "recursive partition", "wrong signature") and exits with 1.
    out = run("parted", "-s", "-m", path, "unit", "s", "print", check=False)
    text = (out.stdout + out.stderr).decode()
    return out.returncode != 0 or "Error" in text, text


def check(path, *flags):
    """--check's text, its exit status, and the findings of --check --json."""
    text = run(LIST, "--check", *flags, path, check=False)
    as_json = run(LIST, "--check", "--json", *flags, path, check=False)
    findings = load_listing(as_json.stdout)["drives"][0]["findings"]
    return text.stdout.decode(), text.returncode, findings


def damage(path, offset, data=b"\0\0\0\0"):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


def resize(path, size):
    with open(path, "r+b") as f:
        f.truncate(size)


class CheckAgreesWithTheTools(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="slicewatcher-check-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def setUp(self):
        for tool in ("sfdisk", "sgdisk", "parted"):
            if shutil.which(tool) is None:
                self.skipTest(tool + " is not installed")

    def image(self, name, size, script):
        return make_image(self.dir, name, size, script)

    def gpt(self, name, size=64 * MiB):
        return self.image(name, size, "label: gpt\n,8M\n,8M\n,16M\n")

    def layouts(self):
        """(name, path, views, difference, tools_find): difference names
        the finding that the catalogue reports where the tools see nothing,
        else None; tools_find says whether the tools find a problem, so that
        a change in what they print cannot empty the test."""
        mbr = "label: dos\n,8M\n,8M\n,8M\n,,E\n,4M\n,4M\n"
        out = [("mbr", self.image("mbr.img", 64 * MiB, mbr), [()], None, False),
               ("mbr, old DOS starts", self.image("dos.img", 64 * MiB, "label: dos\nstart=63,size=16002\n"
                                                   "start=16065,size=16065,bootable\n"), [()], None, False),
               ("gpt", self.gpt("gpt.img"), [(), ("--gpt",)], None, False)]
        # Cut short after partitioning: primaries and the container past the end.
        cut = self.image("cut.img", 64 * MiB, mbr)
        resize(cut, 16 * MiB)
        out.append(("mbr cut to 16 MiB", cut, [()], None, True))
        # Cut so that only the container's unused tail is past the end.
        tail = self.image("tail.img", 64 * MiB, mbr)
        resize(tail, 40 * MiB)
        # sfdisk says nothing of it; parted refuses it.
        out.append(("extended container past the end", tail, [()], None, True))
        grown = self.gpt("grown.img")
        resize(grown, 164 * MiB)  # truncate -s +100M
        out.append(("gpt grown by 100 MiB", grown, [(), ("--gpt",)], None, True))
        shrunk = self.gpt("shrunk.img")
        resize(shrunk, 60 * MiB)
        out.append(("gpt shrunk", shrunk, [(), ("--gpt",)], None, True))
        primary = self.gpt("primary-crc.img")
        damage(primary, 512 + 16)  # the primary header's own CRC
        out.append(("gpt primary header damaged", primary, [(), ("--gpt",)], None, True))
        array = self.gpt("array.img")
        damage(array, 2 * 512 + 56, b"X")  # a name in the primary array
        out.append(("gpt primary array damaged", array, [(), ("--gpt",)], None, True))
        backup = self.gpt("backup-crc.img")
        damage(backup, 64 * MiB - 512 + 16)  # the backup header's own CRC
        out.append(("gpt backup header damaged", backup, [(), ("--gpt",)], None, True))
        hybrid = self.gpt("hybrid.img")
        subprocess.run(["sgdisk", "-h", "1:2", hybrid], capture_output=True, timeout=60, check=True)
        out.append(("hybrid mbr", hybrid, [(), ("--gpt",)], "hybrid-mbr", False))
        return out + [(name, path, views, difference, True) for name, path, views, difference, _ in
                      self.damaged_layouts()] + [self.duplicated_guid()]

    def damaged_layouts(self):
        """(name, path, views, difference, code): damage that passed unseen
        once, with the code that names it."""
        mbr = "label: dos\n,8M\n,8M\n,8M\n,,E\n,4M\n,4M\n"
        out = []
        boot = self.image("boot-01.img", 64 * MiB, mbr)
        damage(boot, 446, b"\x01")  # the first entry's boot indicator
        out.append(("mbr boot indicator 0x01", boot, [()], None, "bad-boot-indicator"))
        own = self.image("ebr-self.img", 64 * MiB, mbr)
        # The first logical partition's start, relative to its EBR at LBA
        # 51200, made 0: it starts on its own EBR.
        damage(own, 51200 * 512 + 446 + 8)
        out.append(("logical partition on its own EBR", own, [()], None, "ebr-self"))
        empty = self.image("ebr-zeroed.img", 64 * MiB, "label: dos\n,8M\n,,E\n")
        damage(empty, 18432 * 512, bytes(512))  # the extended partition's empty EBR
        out.append(("mbr empty extended partition's EBR zeroed", empty, [()], None, "ebr-empty-unsigned"))
        over = self.gpt("pmbr-over.img")
        subprocess.run(["sgdisk", "-h", "1:2", over], capture_output=True, timeout=60, check=True)
        damage(over, 446 + 8, (1).to_bytes(4, "little") + (64 * MiB // 512 - 1).to_bytes(4, "little"))
        out.append(("hybrid mbr whose 0xEE entry covers the others", over, [(), ("--gpt",)], None, "pmbr-overlap"))
        short = self.gpt("shrunk-16.img")
        resize(short, 64 * MiB - 16 * 512)
        out.append(("gpt shrunk by 16 sectors", short, [(), ("--gpt",)], None, "disk-shrunk"))
        cut = self.gpt("shrunk-4m.img")
        resize(cut, 60 * MiB)
        out.append(("gpt shrunk by 4 MiB", cut, [(), ("--gpt",)], None, "disk-shrunk"))
        return out

    def duplicated_guid(self):
        # sgdisk takes a unique GUID given twice without a word; booting by
        # PARTUUID then finds either partition.
        path = self.gpt("duplicate-guid.img")
        guid = re.search(rb"unique GUID: (\S+)", run("sgdisk", "-i", "1", path).stdout).group(1).decode()
        run("sgdisk", "-u", "3:" + guid, path)
        # The MBR view checks the GPT's entries too.
        return ("gpt duplicate unique GUID", path, [(), ("--gpt",)], "duplicate-guid", False)

    def test_a_problem_the_tools_find_is_an_error_or_warning(self):
        for name, path, views, difference, tools_find in self.layouts():
            is_gpt = "gpt" in name or "hybrid" in name
            found, said = sfdisk_problem(path)
            p_found, p_said = parted_problem(path)
            found, said = found or p_found, said + p_said
            if is_gpt:
                sg_found, sg_said = sgdisk_problem(path)
                found, said = found or sg_found, said + sg_said
            self.assertEqual(found, tools_find, "%s: the tools said:\n%s" % (name, said))
            for view in views:
                with self.subTest(layout=name, view=view):
                    text, status, findings = check(path, *view)
                    serious = [f["code"] for f in findings if f["severity"] != "note"]
                    self.assertFalse(status & 1, text)
                    # The exit status says what the findings say.
                    self.assertEqual(bool(status & 4), any(f["severity"] == "error" for f in findings), text)
                    self.assertEqual(bool(status & 8), any(f["severity"] == "warning" for f in findings), text)
                    if found:
                        self.assertTrue(serious, "the tools found a problem:\n%s\n--check:\n%s" % (said, text))
                    elif difference is not None:
                        self.assertEqual(set(serious), {difference}, text)
                    else:
                        self.assertEqual(serious, [], "the tools call it clean:\n%s\n--check:\n%s" % (said, text))
                        # The first line is the verdict; the drive's identity follows.
                        first = text.split("\n", 1)[0]
                        self.assertTrue(first.endswith(": no problems found") or "0 errors, 0 warnings" in first,
                                        text)

    def test_damage_that_passed_once_has_its_own_code(self):
        for name, path, views, _, code in self.damaged_layouts():
            for view in views:
                with self.subTest(layout=name, view=view):
                    text, _, findings = check(path, *view)
                    codes = [f["code"] for f in findings]
                    self.assertIn(code, codes, text)
                    self.assertNotIn("gpt-backup-invalid", codes, text)

    def test_a_grown_gpt_is_a_misplaced_backup_not_an_invalid_one(self):
        grown = self.gpt("grown-only.img")
        resize(grown, 164 * MiB)
        for view in ((), ("--gpt",)):
            with self.subTest(view=view):
                text, status, findings = check(grown, *view)
                codes = [f["code"] for f in findings]
                self.assertIn("gpt-backup-misplaced", codes, text)
                self.assertNotIn("gpt-backup-invalid", codes, text)
                self.assertEqual(status, 8, text)
                self.assertIn("\n  warning gpt-backup-misplaced: ", text)


if __name__ == "__main__":
    unittest_main.main()
