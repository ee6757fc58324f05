#!/usr/bin/env python3
"""The fixes slicewatcher-list --check names under its findings, applied with
the real tools to copies of small images and to loop devices: each must
take its finding away. The program itself only reads; the tools write.

Images live under a directory whose name holds a space and a quote, so a
fix whose path is not quoted for the shell fails. Runs `sh -c FIX`.

Needs sgdisk and sfdisk; the loop device cases need root, losetup and
partx, and skip without them (77) unless CI is set.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import system_tools_path  # noqa: E402,F401 (the sbin directories on PATH)

LIST = None
MiB = 1 << 20


def run(*args, stdin=None):
    done = subprocess.run(list(args), input=stdin, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("%s: %s%s" % (" ".join(args), done.stdout, done.stderr))
    return done.stdout


def findings(path, *extra):
    done = subprocess.run([LIST, "--json", *extra, path], capture_output=True, text=True, timeout=60)
    return json.loads(done.stdout)["drives"][0]["findings"]


def fix_of(test, path, code, *extra):
    """The fix of the finding `code` on `path`, as --check prints it too."""
    found = [f for f in findings(path, *extra) if f["code"] == code]
    test.assertEqual(len(found), 1, findings(path, *extra))
    test.assertIn("fix", found[0], found[0])
    check = subprocess.run([LIST, "--check", *extra, path], capture_output=True, text=True, timeout=60).stdout
    test.assertIn("\n    to fix: " + found[0]["fix"] + "\n", check)
    return found[0]["fix"]


def apply(fix):
    return subprocess.run(["sh", "-c", fix], capture_output=True, text=True, timeout=60, check=True).stdout


def write_mbr(f, at, entries):
    """A partition table in the 512 bytes at byte `at`: (type, first LBA, sectors) per slot."""
    for slot, (kind, first, count) in enumerate(entries):
        f.seek(at + 446 + 16 * slot)
        f.write(struct.pack("<B3sB3sII", 0, b"\xfe\xff\xff", kind, b"\xfe\xff\xff", first, count))
    f.seek(at + 510)
    f.write(b"\x55\xaa")


def codes(path, *extra):
    return [f["code"] for f in findings(path, *extra)]


class Images(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        where = os.path.join(self.dir.name, "it's a dir")
        os.mkdir(where)
        self.image = os.path.join(where, "disk $x.img")

    def gpt(self, mib=16):
        with open(self.image, "wb") as f:
            f.truncate(mib * MiB)
        run("sgdisk", "-n", "1:2048:+4M", "-n", "2:0:+4M", self.image)

    def damage(self, lba):
        with open(self.image, "r+b") as f:
            f.seek(lba * 512 + 16)
            f.write(b"\xff\xff\xff\xff")

    def test_fixes_of_the_gpt(self):
        cases = [("a grown disk", lambda: os.truncate(self.image, 24 * MiB), "gpt-backup-misplaced"),
                 ("a bad primary header", lambda: self.damage(1), "gpt-primary-invalid"),
                 ("a bad primary array", lambda: self.damage(2), "gpt-primary-invalid")]
        for what, harm, code in cases:
            with self.subTest(what):
                self.gpt()
                harm()
                fix = fix_of(self, self.image, code)
                self.assertTrue(fix.startswith("sgdisk -e "), fix)
                apply(fix)
                self.assertEqual(codes(self.image), [])
                self.assertIn("No problems found", run("sgdisk", "-v", self.image))

    def test_an_image_written_for_4096_byte_sectors(self):
        # An MBR of 4096-byte sectors: a primary partition and an extended
        # one whose EBR lies at 4096 sectors of 4096 bytes, where a reader
        # of 512-byte sectors finds none.
        with open(self.image, "wb") as f:
            f.truncate(64 * MiB)
            write_mbr(f, 0, [(0x83, 256, 2048), (0x05, 4096, 8192)])
            write_mbr(f, 4096 * 4096, [(0x83, 256, 1024)])
        fix = fix_of(self, self.image, "sector-size-mismatch")
        self.assertTrue(fix.startswith("slicewatcher-list --sector-size 4096 "), fix)
        # The fix is a way of reading; read that way, the table is sound.
        listed = json.loads(subprocess.run(["sh", "-c", fix.replace("slicewatcher-list", '"$0" --json', 1), LIST],
                                           capture_output=True, text=True, timeout=60, check=True).stdout)
        self.assertEqual(listed["drives"][0]["sectorSize"], 4096)
        self.assertNotIn("sector-size-mismatch", [f["code"] for f in listed["drives"][0]["findings"]])


class LoopDevices(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        where = os.path.join(self.dir.name, "it's a dir")
        os.mkdir(where)
        self.image = os.path.join(where, "disk $x.img")
        with open(self.image, "wb") as f:
            f.truncate(64 * MiB)

    def attach(self, *options):
        device = run("losetup", "--find", "--show", *options, self.image).strip()
        self.addCleanup(subprocess.run, ["losetup", "--detach", device], capture_output=True, timeout=60)
        return device

    def attached_by(self, fix):
        device = apply(fix).strip()
        self.assertTrue(device.startswith("/dev/loop"), device)
        self.addCleanup(subprocess.run, ["losetup", "--detach", device], capture_output=True, timeout=60)
        return device

    def kernel_codes(self, device):
        return [c for c in codes(device) if c.startswith("kernel-")]

    def test_a_loop_device_that_reads_no_tables(self):
        device = self.attach()
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", device,
            stdin="label: dos\nstart=2048, size=8192, type=83\nstart=10240, size=8192, type=83\n")
        fix = fix_of(self, device, "kernel-no-scan")
        self.assertEqual(fix, "partx -a " + device)
        apply(fix)
        self.assertEqual(self.kernel_codes(device), [])
        self.assertTrue(os.path.exists("/sys/class/block/%sp2" % os.path.basename(device)))

    def test_a_table_changed_behind_the_kernels_back(self):
        # Without partition scanning, so that no re-read by udev after a
        # write changes what the kernel uses behind the test's back.
        device = self.attach()
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", device,
            stdin="label: dos\nstart=2048, size=8192, type=83\nstart=10240, size=8192, type=83\n")
        run("partx", "-a", device)
        self.assertEqual(self.kernel_codes(device), [])
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", device,
            stdin="label: dos\nstart=2048, size=4096, type=83\nstart=20480, size=8192, type=83\n"
                  "start=40960, size=2048, type=83\n")
        self.assertEqual(sorted(self.kernel_codes(device)), ["kernel-differs", "kernel-differs", "kernel-missing"])
        fix = fix_of(self, device, "kernel-missing")
        self.assertEqual(fix, "partx -u " + device)
        apply(fix)
        self.assertEqual(self.kernel_codes(device), [])

    def test_a_partition_in_use_gets_no_fix(self):
        # Active swap on partition 1: the kernel cannot resize it, so the
        # finding says why, and offers no command that would fail.
        device = self.attach()
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", device,
            stdin="label: dos\nstart=2048, size=8192, type=82\n")
        run("partx", "-a", device)
        run("mkswap", device + "p1")
        run("swapon", device + "p1")
        self.addCleanup(subprocess.run, ["swapoff", device + "p1"], capture_output=True, timeout=60)
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", device,
            stdin="label: dos\nstart=2048, size=16384, type=82\n")
        found = [f for f in findings(device) if f["code"] == "kernel-differs"]
        self.assertEqual(len(found), 1, found)
        self.assertIn("partition 1 is in use (swap), and the kernel cannot update it while it is", found[0]["text"])
        self.assertNotIn("fix", found[0])

    def test_a_block_device_written_for_4096_byte_sectors(self):
        big = self.attach("--sector-size", "4096")
        run("sfdisk", "--no-reread", "--no-tell-kernel", "-q", big,
            stdin="label: gpt\nstart=256, size=2048\nstart=4096, size=4096\n")
        run("losetup", "--detach", big)
        device = self.attach("--read-only")
        fix = fix_of(self, device, "sector-size-mismatch")
        self.assertEqual(fix, "losetup --find --show -r -b 4096 -P " + device)
        native = self.attached_by(fix)
        listed = json.loads(run(LIST, "--json", native))["drives"][0]
        self.assertEqual(listed["sectorSize"], 4096)
        self.assertNotIn("sector-size-mismatch", [f["code"] for f in listed["findings"]])


def missing_prerequisite(loop):
    tools = ("sgdisk", "sfdisk") + (("losetup", "partx", "mkswap", "swapon", "swapoff") if loop else ())
    for tool in tools:
        if shutil.which(tool) is None:
            return tool + " is not installed"
    if loop and os.geteuid() != 0:
        return "needs root to attach loop devices"
    if loop and not os.path.exists("/dev/loop-control"):
        return "no loop devices in this kernel"
    return None


def main():
    global LIST
    LIST = sys.argv[1]
    why = missing_prerequisite(loop=False)
    if why:
        print(("CI must run the fix tests: " if os.environ.get("CI") else "skipped: ") + why)
        sys.exit(1 if os.environ.get("CI") else 77)
    if missing_prerequisite(loop=True):
        if os.environ.get("CI"):
            print("CI must run the fix tests: " + missing_prerequisite(loop=True))
            sys.exit(1)
        del LoopDevices.test_a_loop_device_that_reads_no_tables
        del LoopDevices.test_a_table_changed_behind_the_kernels_back
        del LoopDevices.test_a_block_device_written_for_4096_byte_sectors
        del LoopDevices.test_a_partition_in_use_gets_no_fix
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])


if __name__ == "__main__":
    main()
