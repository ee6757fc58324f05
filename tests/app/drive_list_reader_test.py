#!/usr/bin/env python3
"""The drive list as a screen reader reads it, for real: the window shows
two image files of one size on a virtual X display with the accessibility
bus of at-spi2-core, and pyatspi reads the list's description (the drive's
line, which tells the two apart) as Orca would, before and after the arrow
key changes the drive.

  drive_list_reader_test.py WINDOW_BIN

Needs what screen_reader_test.py needs; skips (77) without it, and fails in
CI."""

import os
import subprocess
import sys
import tempfile
import unittest
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import unittest_main  # noqa: E402
from accessibility_session import (  # noqa: E402
    missing_for_screen_reader, pump_events, press_key, start_accessibility_session,
    start_window)

warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ImportWarning)

WINDOW = sys.argv[1] if len(sys.argv) > 1 else "build/src/app/slicewatcher"
MODIFIED = 1767323045  # 2026-01-02 03:04:05 UTC


def write_image(path):
    """4 MiB with a signed MBR holding one Linux partition at sector 2048."""
    sector = bytearray(512)
    entry = bytes([0, 0, 0, 0, 0x83, 0, 0, 0]) + (2048).to_bytes(4, "little") + (4096).to_bytes(4, "little")
    sector[446:462] = entry
    sector[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.write(sector)
        f.truncate(4 << 20)
    os.utime(path, (MODIFIED, MODIFIED))


def line_of(path):
    return "Drive: image file %s, modified 2026-01-02 03:04:05 UTC, 4.0 MiB" % path


class DriveListReader(unittest.TestCase):
    def setUp(self):
        why = missing_for_screen_reader()
        if why:
            raise unittest.SkipTest(why)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.images = [os.path.join(tmp.name, name) for name in ("first.img", "second.img")]
        for image in self.images:
            write_image(image)
        self.env, self.pyatspi, self.context = start_accessibility_session(self.addCleanup, tmp.name)
        self.focused = []

        def on_focus(event):
            if event.detail1 == 1:
                self.focused.append(event.source.name)

        self.pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        self.addCleanup(self.pyatspi.Registry.deregisterEventListener, on_focus, "object:state-changed:focused")
        self.app, self.window_id = start_window(self.addCleanup, self.env, [WINDOW] + self.images)

    def pump(self, seconds):
        pump_events(self.context, seconds)

    def drive_list(self):
        for _ in range(300):  # a busy machine may take a while
            for app in self.pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "slicewatcher":
                    found = self.pyatspi.utils.findAllDescendants(
                        app, lambda n: n.getRole() == self.pyatspi.ROLE_COMBO_BOX)
                    if found:
                        return found[0]
            self.pump(0.1)
        self.fail("the drive list did not show on the accessibility bus")

    def wait_for_focus(self, name):
        for _ in range(200):
            self.pump(0.05)
            if self.focused and self.focused[-1] == name:
                return
        self.fail("the focus went to %r, not %r" % (self.focused[-1:] or None, name))

    def key(self, name):
        press_key(self.env, name)

    def wait_for_description(self, combo, expected):
        for _ in range(200):
            if combo.description == expected:
                return
            self.pump(0.05)
        self.assertEqual(combo.description, expected)

    def test_the_drive_list_describes_the_drive_chosen(self):
        combo = self.drive_list()
        self.assertEqual(combo.name, "Physical Drives List:")
        self.wait_for_description(combo, line_of(self.images[0]))
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], env=self.env, check=True, timeout=10)
        # Exit has the focus; About, then the drive list, whose Down key
        # chooses the next drive.
        self.wait_for_focus("Exit")
        self.key("Tab")
        self.wait_for_focus("About")
        self.key("Tab")
        self.wait_for_focus("Physical Drives List:")
        self.key("Down")
        self.wait_for_description(combo, line_of(self.images[1]))
        # Each entry of the open list describes its own drive.
        entries = self.pyatspi.utils.findAllDescendants(combo, lambda n: n.name.startswith("Physical Disk "))
        self.assertEqual({e.name: e.description for e in entries},
                         {"Physical Disk 0": line_of(self.images[0]), "Physical Disk 1": line_of(self.images[1])})


if __name__ == "__main__":
    unittest_main.main()
