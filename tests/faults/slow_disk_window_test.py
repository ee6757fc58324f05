#!/usr/bin/env python3
"""The window on disks that answer late or never: a loop device over
fault_fs, whose first page stalls until the daemon gets SIGUSR1, or comes
after a delay. The real program runs on a virtual X display (Xvfb) with a
session bus and the accessibility bus of at-spi2-core; the details box and
the bar are read over that bus with pyatspi, keys are pressed with xdotool.

  slow_disk_window_test.py --window BIN --fault-fs BIN --make-images BIN

Needs root (FUSE mounts, loop devices), /dev/fuse, losetup, Xvfb, xdotool,
dbus-daemon, at-spi2-core and python3-pyatspi; skips (77) where any is
missing, and fails instead when CI is set. Time-outs are generous and only
keep a broken window from hanging the test: nothing is asserted on time."""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import unittest_main  # noqa: E402
from fault_disk import children_of, faulty_disk, wait_for  # noqa: E402
from accessibility_session import missing_for_screen_reader, pump_events, start_accessibility_session  # noqa: E402
from virtual_display import stop  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ImportWarning)

ARGS = None
PAGE = 4096
LIVENESS = 30  # seconds: only a window that is broken takes this long


def missing_prerequisite():
    if os.geteuid() != 0:
        return "needs root to mount FUSE file systems and attach loop devices"
    if not ARGS.fault_fs:
        return "fault_fs was not built: libfuse3-dev is not installed"
    if not ARGS.window:
        return "the window was not built: Qt 6 is not installed"
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse in this kernel"
    if not os.path.exists("/dev/loop-control"):
        return "no loop devices in this kernel"
    return missing_for_screen_reader(("losetup", "umount", "Xvfb", "xdotool", "dbus-daemon"))


class OnASlowDisk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        why = missing_prerequisite()
        if why:
            raise unittest.SkipTest(why)
        cls.tmp = tempfile.TemporaryDirectory(prefix="slicewatcher-slow-")
        cls.addClassCleanup(cls.tmp.cleanup)
        made = subprocess.run([ARGS.make_images, cls.tmp.name], capture_output=True, text=True, timeout=60)
        assert made.returncode == 0, made.stderr
        cls.seven = os.path.join(cls.tmp.name, "seven.img")

        cls.env, cls.pyatspi, cls.context = start_accessibility_session(cls.addClassCleanup, cls.tmp.name)

    # ---- the window as a user and a screen reader see it ----

    def start_window(self, *paths):
        app = subprocess.Popen([ARGS.window, *paths], env=self.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.end, app)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app.pid),
                                "--name", "^Slicewatch"], env=self.env, capture_output=True, text=True,
                               timeout=LIVENESS)
        self.assertEqual(found.returncode, 0, "the window did not appear")
        return app, found.stdout.split()[0]

    def end(self, app):
        if app.poll() is None:
            app.kill()
            app.wait(timeout=LIVENESS)

    def pump(self, seconds):
        pump_events(self.context, seconds)

    def application(self, app):
        deadline = time.monotonic() + LIVENESS
        while time.monotonic() < deadline:
            desktop = self.pyatspi.Registry.getDesktop(0)
            # Asked afresh each time: an application that came after the
            # last look may not be in what the library kept.
            desktop.clear_cache()
            for node in desktop:
                if node is not None and node.get_process_id() == app.pid:
                    return node
            self.pump(0.1)
        seen = [(n.name, n.get_process_id()) for n in self.pyatspi.Registry.getDesktop(0) if n is not None]
        self.fail("the window (process %d) did not show on the accessibility bus: %r" % (app.pid, seen))

    def find(self, root, role, name=None):
        for node in self.pyatspi.utils.findAllDescendants(root, lambda n: n.getRole() == role):
            if name is None or node.name == name:
                return node
        self.fail("no %s named %r" % (role, name))

    def watch(self, app):
        """The details box, the bar and the frame, found once."""
        node = self.application(app)
        return (self.find(node, self.pyatspi.ROLE_TEXT), self.find(node, self.pyatspi.ROLE_LIST, "Partitions"),
                node.getChildAtIndex(0))

    @staticmethod
    def window_state(watched):
        """The details box's text, the bar's segment count and the caption."""
        details, bar, frame = watched
        text = details.queryText()
        return text.getText(0, text.characterCount), bar.childCount, frame.name

    def wait_until(self, watched, check, what):
        last = None
        deadline = time.monotonic() + LIVENESS
        while time.monotonic() < deadline:
            last = self.window_state(watched)
            if check(*last):
                return last
            self.pump(0.1)
        self.fail("%s: the window still shows %r" % (what, last))

    def key(self, window_id, *names):
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], env=self.env, check=True, timeout=10)
        for name in names:
            subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=self.env, check=True, timeout=10)

    def gone(self, window_id):
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Slicewatch"], env=self.env,
                               capture_output=True, text=True, timeout=10)
        return window_id not in shown.stdout.split()

    # ---- the tests ----

    def test_disks_that_answer_late_or_never(self):
        """One window over four drives: 0 and 2 hang at sector 0 (2 until it
        is released), 1 is an image file, 3 answers after a delay. The
        window appears while drive 0 hangs and says so over an empty bar;
        the drive chosen last is the one shown; a result replaces the
        reading text when it comes; Esc takes the window away and the
        program ends while drive 0 still hangs."""
        never = os.path.join(self.tmp.name, "never")
        late = os.path.join(self.tmp.name, "late")
        with faulty_disk(self, ARGS.fault_fs, self.seven, "--stall", "0+%d" % PAGE, never) as (hanging, daemon), \
                faulty_disk(self, ARGS.fault_fs, self.seven, "--stall", "0+%d" % PAGE, late) as (released, late_fs), \
                faulty_disk(self, ARGS.fault_fs, self.seven, "--delay", "0+%d" % PAGE, "2000") as (delayed, _):
            try:
                app, window_id = self.start_window(hanging, self.seven, released, delayed)
                self.assertTrue(wait_for(lambda: os.path.exists(never), LIVENESS), "no read reached the disk")
                watched = self.watch(app)
                reading = "Reading Physical Disk %d..."
                _, segments, _ = self.wait_until(watched, lambda t, s, c: t == reading % 0, "drive 0 hangs")
                self.assertEqual(segments, 0)

                # Exit, About, then the drive list; Down chooses drive 1.
                self.key(window_id, "Tab", "Tab", "Down")
                self.wait_until(watched, lambda t, s, c: '"Physical Disk 1"' in c and s > 0 and t == "",
                                "drive 1 chosen while drive 0 hangs")
                self.assertTrue(watched[1].getChildAtIndex(0).name.startswith("Partition 1: "))

                self.key(window_id, "Down")
                self.assertTrue(wait_for(lambda: os.path.exists(late), LIVENESS), "no read reached drive 2")
                _, segments, _ = self.wait_until(watched, lambda t, s, c: t == reading % 2, "drive 2 hangs")
                self.assertEqual(segments, 0)
                late_fs.send_signal(signal.SIGUSR1)
                self.wait_until(watched, lambda t, s, c: '"Physical Disk 2"' in c and s > 0 and t == "",
                                "drive 2 answered")

                self.key(window_id, "Down")
                self.wait_until(watched, lambda t, s, c: '"Physical Disk 3"' in c and s > 0 and t == "",
                                "drive 3 after its delay")

                self.key(window_id, "Home")
                _, segments, _ = self.wait_until(watched, lambda t, s, c: t == reading % 0,
                                                 "drive 0 chosen again")
                self.assertEqual(segments, 0)

                self.key(window_id, "Escape")
                self.assertTrue(wait_for(lambda: self.gone(window_id), LIVENESS), "the window stayed")
                app.wait(timeout=LIVENESS)
                self.assertEqual(app.returncode, 0)
                # The read still hangs: that daemon has not been released.
                self.assertIsNone(daemon.poll())
            finally:
                # Answer the hanging reads, so that their readers end and
                # the loop devices can go.
                daemon.send_signal(signal.SIGUSR1)
                late_fs.send_signal(signal.SIGUSR1)

    def test_killed_reader_ends_the_wait(self):
        """The reader child of a drive that hangs is killed: the window stops
        waiting for the drive and says that it could not be read, and the
        program still ends at once while the read hangs, as it holds no last
        descriptor of the disk. Watched with xdotool alone: its "Error" box
        is a window of its own."""
        never = os.path.join(self.tmp.name, "never-killed")
        with faulty_disk(self, ARGS.fault_fs, self.seven, "--stall", "0+%d" % PAGE, never) as (hanging, daemon):
            try:
                app, _ = self.start_window(hanging)
                self.assertTrue(wait_for(lambda: os.path.exists(never), LIVENESS), "no read reached the disk")
                self.assertTrue(wait_for(lambda: children_of(app.pid), LIVENESS), "no reader child")
                readers = children_of(app.pid)
                self.assertEqual(len(readers), 1, readers)
                os.kill(readers[0], signal.SIGKILL)
                box = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app.pid),
                                      "--name", "^Error$"], env=self.env, capture_output=True, text=True,
                                     timeout=LIVENESS)
                self.assertEqual(box.returncode, 0, "no box says that the drive could not be read")
                # The program ends at once (a box waits for nobody here).
                app.terminate()
                app.wait(timeout=LIVENESS)
                self.assertEqual(app.returncode, -signal.SIGTERM)
                self.assertIsNone(daemon.poll())  # the read still hangs
            finally:
                daemon.send_signal(signal.SIGUSR1)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", default="")
    parser.add_argument("--fault-fs", default="")
    parser.add_argument("--make-images", required=True)
    ARGS, rest = parser.parse_known_args()
    sys.argv = [sys.argv[0], *rest]
    unittest_main.main()


if __name__ == "__main__":
    main()
