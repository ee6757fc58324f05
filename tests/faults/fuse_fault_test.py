#!/usr/bin/env python3
"""slicewatcher-list and the window on loop devices whose reads fail in the
kernel: a FUSE file system (fault_fs) serves an image file and answers EIO,
or nothing at all, for chosen byte ranges, and a read-only loop device over
its file turns that into the block layer's own I/O errors. Ranges are whole
4 KiB pages, as the page cache reads them.

Needs root (FUSE mounts, loop devices), /dev/fuse and losetup; skips (77)
where any is missing, and fails instead when CI is set. Every step has a
timeout; whatever is attached or mounted is detached and unmounted again."""

import argparse
import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import system_tools_path  # noqa: E402,F401 (the sbin directories on PATH)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from listing_schema import load_listing  # noqa: E402
import fault_disk  # noqa: E402
from fault_disk import children_of, wait_for  # noqa: E402

ARGS = None
PAGE = 4096
THIRD_EBR = (8192 + 2 * 4096) * 512  # seven.img: the EBRs lie 4096 sectors apart from 8192
GPT_UNIT = 4096                      # gpt4096.img: 4096 sectors of 4096 bytes
GPT_SECTORS = 4096
ARRAY_BYTES = 128 * 128
PRIMARY_ARRAY = 2 * GPT_UNIT
BACKUP_ARRAY = (GPT_SECTORS - 1 - ARRAY_BYTES // GPT_UNIT) * GPT_UNIT
MISSING = "; the partitions after it are missing"


@contextlib.contextmanager
def faulty_disk(test, image, *faults, sector_size=512):
    """A read-only loop device over fault_fs's view of `image`: yields the
    device and the daemon (fault_disk.py)."""
    with fault_disk.faulty_disk(test, ARGS.fault_fs, image, *faults, sector_size=sector_size) as disk:
        yield disk


def eio(start, length):
    return ["--eio", "%d+%d" % (start, length)]


def run(*argv, timeout=60):
    return subprocess.run(list(argv), capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL)


class OnAFailingLoopDevice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="slicewatcher-faults-")
        made = run(ARGS.make_images, cls.tmp.name)
        assert made.returncode == 0, made.stderr
        cls.seven = os.path.join(cls.tmp.name, "seven.img")
        cls.gpt = os.path.join(cls.tmp.name, "gpt4096.img")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def listing(self, device, *flags):
        text = run(ARGS.list, *flags, device)
        as_json = run(ARGS.list, "--json", *flags, device)
        return text, as_json, load_listing(as_json.stdout)["drives"][0]

    def test_an_unreadable_mbr(self):
        with faulty_disk(self, self.seven, *eio(0, PAGE)) as (device, _):
            text, as_json, drive = self.listing(device)
        message = "Could not read partition table of this physical disk! (Input/output error)"
        self.assertEqual(text.returncode, 1)
        self.assertEqual(text.stderr, "%s: %s\n" % (device, message))
        self.assertEqual(text.stdout, device + "\n")
        self.assertEqual(as_json.returncode, 1)
        self.assertEqual(drive["error"], message)

    def test_the_third_ebr_of_seven_partitions(self):
        with faulty_disk(self, self.seven, *eio(THIRD_EBR, PAGE)) as (device, _):
            text, as_json, drive = self.listing(device)
            window = None
            if ARGS.window:
                with tempfile.TemporaryDirectory() as shots:
                    window = run(ARGS.window, "--screenshot", os.path.join(shots, "w.png"), device)
        line = ("the extended boot record at LBA 16384 could not be read (Input/output error)" + MISSING)
        self.assertEqual(text.returncode, 1)
        self.assertEqual(text.stderr, "%s: %s\n" % (device, line))
        self.assertEqual(text.stdout.count("CHS_START"), 3, text.stdout)
        self.assertEqual(as_json.returncode, 1)
        self.assertEqual(drive["error"], line)
        self.assertEqual([p["lbaStart"] for p in drive["partitions"]], [2048, 10240, 14336])
        if window is not None:
            # Offscreen, a message box is told on stderr: the one box, once.
            self.assertEqual(window.returncode, 0, window.stderr)
            self.assertEqual([l for l in window.stderr.splitlines() if l.startswith("Error: ")],
                             ["Error: " + line])

    def test_the_primary_gpt_array(self):
        with faulty_disk(self, self.gpt, *eio(PRIMARY_ARRAY, ARRAY_BYTES),
                         sector_size=GPT_UNIT) as (device, _):
            text, as_json, drive = self.listing(device, "--gpt")
        warning = ("primary header: entry array cannot be read (Input/output error); "
                   "using the backup header")
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertEqual(text.stderr, "%s: warning: %s\n" % (device, warning))
        self.assertIn(" - GPT (backup header)\n", text.stdout)
        self.assertEqual(as_json.returncode, 0)
        self.assertIsNone(drive["error"])
        self.assertEqual(drive["gpt"]["header"], "backup")
        self.assertIn(warning, drive["gpt"]["warnings"])
        self.assertEqual(drive["warnings"], [warning])
        self.assertEqual([p["name"] for p in drive["partitions"]], ["EFI system partition", "root"])

    def test_both_gpt_arrays(self):
        with faulty_disk(self, self.gpt, *eio(PRIMARY_ARRAY, ARRAY_BYTES), *eio(BACKUP_ARRAY, ARRAY_BYTES),
                         sector_size=GPT_UNIT) as (device, _):
            text, as_json, drive = self.listing(device, "--gpt")
        why = ("no valid GUID partition table: primary header: entry array cannot be read "
               "(Input/output error); backup header: entry array cannot be read (Input/output error)")
        self.assertEqual(text.returncode, 1)
        self.assertEqual(text.stderr, "%s: %s\n" % (device, why))
        self.assertEqual(as_json.returncode, 1)
        self.assertEqual(drive["error"], why)
        self.assertEqual(drive["table"], "mbr")

    def test_a_disk_that_goes_away_mid_read(self):
        """The daemon never answers the third EBR's page, and is killed while
        the lister waits for it: the read fails, and the lister says so and
        ends instead of hanging."""
        with tempfile.TemporaryDirectory() as tmp:
            notice = os.path.join(tmp, "stalled")
            with faulty_disk(self, self.seven, "--stall", "%d+%d" % (THIRD_EBR, PAGE), notice) \
                    as (device, daemon):
                lister = subprocess.Popen([ARGS.list, device], stdin=subprocess.DEVNULL,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    self.assertTrue(wait_for(lambda: os.path.exists(notice), 20),
                                    "the read never reached the stalled page")
                    daemon.send_signal(signal.SIGKILL)
                    daemon.wait(timeout=10)
                    out, err = lister.communicate(timeout=30)
                finally:
                    # A reader blocked on the loop device ignores every
                    # signal until its read ends: the daemon goes first.
                    if daemon.poll() is None:
                        daemon.kill()
                        daemon.wait(timeout=10)
                    if lister.poll() is None:
                        lister.kill()
                        lister.communicate(timeout=30)
        self.assertEqual(lister.returncode, 1, err)
        prefix = "%s: the extended boot record at LBA 16384 could not be read (" % device
        self.assertTrue(err.startswith(prefix) and err.endswith(")" + MISSING + "\n"), err)
        self.assertEqual(out.count("CHS_START"), 3, out)

    @contextlib.contextmanager
    def lister_on_a_hung_mbr(self):
        """A lister (a process group of its own, as a terminal's foreground
        job is) whose read of sector 0 never returns: yields the lister, the
        daemon and the loop device once the read has reached the daemon.
        The stall is released after, so that what waits for it ends."""
        with tempfile.TemporaryDirectory() as tmp:
            notice = os.path.join(tmp, "stalled")
            with faulty_disk(self, self.seven, "--stall", "0+%d" % PAGE, notice) as (device, daemon):
                lister = subprocess.Popen([ARGS.list, device], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE, text=True, start_new_session=True)
                try:
                    self.assertTrue(wait_for(lambda: os.path.exists(notice), 20),
                                    "the read never reached the stalled page")
                    yield lister, daemon, device
                finally:
                    daemon.send_signal(signal.SIGUSR1)
                    if lister.poll() is None:
                        lister.kill()
                    lister.communicate(timeout=30)

    def test_ctrl_c_ends_a_lister_whose_read_hangs(self):
        """Ctrl+C (SIGINT to the lister's process group) and SIGTERM end a
        lister while its read of a block device still hangs."""
        for how in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=how), self.lister_on_a_hung_mbr() as (lister, daemon, _):
                os.killpg(lister.pid, how)
                lister.communicate(timeout=30)
                self.assertEqual(lister.returncode, -how)
                self.assertIsNone(daemon.poll())  # the read still hangs

    def test_a_killed_reader_is_told_as_such(self):
        """The reader child killed in the middle of a read that hangs: the
        lister says so, not that the disk failed, and ends while the read
        still hangs (the last close of the disk is not the lister's)."""
        with self.lister_on_a_hung_mbr() as (lister, daemon, device):
            # Another program's probe (a udevd) may have met the stall first.
            self.assertTrue(wait_for(lambda: children_of(lister.pid), 20), "the lister started no reader")
            readers = children_of(lister.pid)
            self.assertEqual(len(readers), 1, readers)
            os.kill(readers[0], signal.SIGKILL)
            out, err = lister.communicate(timeout=30)
            self.assertIsNone(daemon.poll())
        self.assertEqual(lister.returncode, 1, err)
        self.assertEqual(err, "%s: Could not read partition table of this physical disk! "
                              "(the reader process was killed by signal 9)\n" % device)
        self.assertEqual(out, device + "\n")


def missing_prerequisite():
    if os.geteuid() != 0:
        return "needs root to mount FUSE file systems and attach loop devices"
    if not ARGS.fault_fs:
        return "fault_fs was not built: libfuse3-dev is not installed"
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse in this kernel"
    for tool in ("losetup", "umount"):
        if shutil.which(tool) is None:
            return tool + " is not installed"
    if not os.path.exists("/dev/loop-control"):
        return "no loop devices in this kernel"
    return None


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", required=True)
    parser.add_argument("--window", default="")
    parser.add_argument("--fault-fs", default="")
    parser.add_argument("--make-images", required=True)
    ARGS, rest = parser.parse_known_args()
    why = missing_prerequisite()
    if why:
        print(("CI must run the FUSE fault tests: " if os.environ.get("CI") else "skipped: ") + why)
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
