#!/usr/bin/env python3
"""Which disk a drive is, for real: an image file's absolute path, length and
modification time; a loop device's transport and backing file; the MBR disk
signature and the GPT disk GUID that sfdisk wrote, in both views; and the
"Drive:" line of --contents and --check, which the default listing lacks.

The loop device needs root, loop devices and losetup; that case skips (77)
where any is missing, and fails instead when CI is set.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402

LIST = None
DISK_GUID = "3B5C1E2A-9F1D-4C6B-8E7A-112233445566"


def run(*args, stdin=None):
    done = subprocess.run(list(args), input=stdin, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("%s: %s%s" % (" ".join(args), done.stdout, done.stderr))
    return done.stdout


def listing(*args, cwd=None):
    done = subprocess.run([LIST, *args], capture_output=True, text=True, timeout=60, cwd=cwd)
    return done


def identity(*args, cwd=None):
    done = listing("--json", *args, cwd=cwd)
    return load_listing(done.stdout)["drives"][0]["identity"]


class Images(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.mbr = os.path.join(self.dir.name, "mbr.img")
        self.gpt = os.path.join(self.dir.name, "gpt.img")
        for path in (self.mbr, self.gpt):
            with open(path, "wb") as f:
                f.truncate(8 << 20)
        run("sfdisk", "-q", self.mbr, stdin="label: dos\nlabel-id: 0xa1b2c3d4\nstart=2048, size=4096, type=83\n")
        run("sfdisk", "-q", self.gpt, stdin="label: gpt\nlabel-id: %s\nstart=2048, size=4096\n" % DISK_GUID)
        # A time the test chooses, so that the listing cannot merely echo now.
        os.utime(self.mbr, (1700000000, 1700000000))

    def test_an_image_named_relative_is_told_by_its_absolute_path_and_time(self):
        got = identity("mbr.img", cwd=self.dir.name)
        self.assertEqual(got["path"], self.mbr)
        self.assertEqual(got["transport"], "file")
        self.assertEqual(got["fileBytes"], 8 << 20)
        self.assertEqual(got["modified"], "2023-11-14T22:13:20Z")
        self.assertEqual(got["mbrSignature"], "a1b2c3d4")
        self.assertIsNone(got["gptDiskGuid"])
        for key in ("model", "serial", "wwn", "byId", "removable", "rotational", "backingFile"):
            self.assertIsNone(got[key], key)

    def test_the_gpt_disk_guid_in_both_views(self):
        for view in ([], ["--gpt"]):
            got = identity(*view, self.gpt)
            self.assertEqual(got["gptDiskGuid"].upper(), DISK_GUID, view)
            # The protective MBR's own signature, which sfdisk leaves zero.
            self.assertEqual(got["mbrSignature"], "00000000", view)

    def test_drive_line_under_the_path_in_contents_and_check_only(self):
        line = "Drive: image file %s, modified 2023-11-14 22:13:20 UTC, 8.0 MiB" % self.mbr
        contents = listing("--contents", self.mbr).stdout.splitlines()
        self.assertEqual(contents[:2], [self.mbr, line])
        check = listing("--check", self.mbr).stdout.splitlines()
        self.assertEqual(check, [self.mbr + ": no problems found", line])
        self.assertNotIn("Drive:", listing(self.mbr).stdout)
        self.assertNotIn("Drive:", listing("--check", "--demo").stdout)


def loop_prerequisite():
    if os.geteuid() != 0:
        return "needs root"
    if shutil.which("losetup") is None:
        return "needs losetup"
    if not os.path.exists("/dev/loop-control"):
        return "needs loop devices"
    return None


class LoopDevice(unittest.TestCase):
    def test_loop_device_names_its_transport_and_backing_file(self):
        why = loop_prerequisite()
        if why:
            if os.environ.get("CI"):
                self.fail("CI must run the loop device case: " + why)
            self.skipTest(why)
        with tempfile.TemporaryDirectory() as tmp:
            image = os.path.join(tmp, "backing.img")
            with open(image, "wb") as f:
                f.truncate(8 << 20)
            run("sfdisk", "-q", image, stdin="label: dos\nlabel-id: 0x0badcafe\nstart=2048, size=4096\n")
            device = run("losetup", "--find", "--show", "--read-only", image).strip()
            try:
                got = identity("--check", device)
                text = listing("--check", device).stdout.splitlines()
            finally:
                subprocess.run(["losetup", "--detach", device], capture_output=True, timeout=60)
        self.assertEqual(got["path"], device)
        self.assertEqual(got["transport"], "loop")
        self.assertEqual(got["backingFile"], image)
        self.assertEqual(got["mbrSignature"], "0badcafe")
        self.assertEqual(got["removable"], False)
        self.assertIn(got["rotational"], (True, False))
        self.assertEqual(text[1], "Drive: loop device of %s, 8.0 MiB" % image)


def main():
    global LIST
    LIST = sys.argv[1]
    if shutil.which("sfdisk") is None:
        print(("CI must run the identity tests: " if os.environ.get("CI") else "skipped: ") + "needs sfdisk")
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])


if __name__ == "__main__":
    main()
