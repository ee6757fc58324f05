#!/usr/bin/env python3
"""A screen reader's view of the window, for real: the window runs on a
virtual X display (Xvfb) with a session bus of its own and the accessibility
bus of at-spi2-core; this script reads the window's tree over that bus with
pyatspi, as Orca would, presses real keys with xdotool and follows the focus
events the keys cause.

  screen_reader_test.py WINDOW_BIN

Needs Xvfb, xdotool, dbus-daemon, at-spi2-core and python3-pyatspi (run it
with the Debian python3 that has pyatspi); skips (77) without them, and fails
in CI."""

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

# The bindings' own notes on their deprecated calls say nothing of the window.
warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ImportWarning)

WINDOW = sys.argv[1] if len(sys.argv) > 1 else "build/src/app/slicewatcher"

# The sample disk's partitions as a reader names them, in disk order.
FIRST = "Partition 1: Installable File System (NTFS, HPFS), 16384 MB, primary, active"
SECOND = "Partition 2: Win95 FAT32 (LBA), 6144 MB, primary"


class ScreenReader(unittest.TestCase):
    # One display, bus and window for the whole class: the accessibility
    # library keeps its first connection to the bus for the process's life.
    @classmethod
    def setUpClass(cls):
        cls.start(cls)

    def start(self):
        why = missing_for_screen_reader()
        if why:
            raise unittest.SkipTest(why)
        self.tmp = tempfile.TemporaryDirectory()
        self.addClassCleanup(self.tmp.cleanup)

        self.env, self.pyatspi, self.context = start_accessibility_session(self.addClassCleanup, self.tmp.name)

        self.focused = []
        focused = self.focused

        def on_focus(event):
            if event.detail1 == 1:
                try:
                    role = event.source.getRole()
                except Exception:  # gone already (a menu closed)
                    role = None
                focused.append(event.source.name if role != self.pyatspi.ROLE_POPUP_MENU else "(menu)")

        self.listener = on_focus
        self.pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        self.addClassCleanup(self.pyatspi.Registry.deregisterEventListener, on_focus, "object:state-changed:focused")

        self.app, self.window_id = start_window(self.addClassCleanup, self.env, [WINDOW, "--demo"])

    def pump(self, seconds):
        pump_events(self.context, seconds)

    def application(self):
        for _ in range(100):
            desktop = self.pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is not None and app.name == "slicewatcher":
                    return app
            self.pump(0.1)
        self.fail("the window did not show on the accessibility bus")

    def find(self, root, role, name=None):
        for node in self.pyatspi.utils.findAllDescendants(root, lambda n: n.getRole() == role):
            if name is None or node.name == name:
                return node
        self.fail("no %s named %r" % (role, name))

    def wait_for_focus(self, name):
        # The last object said to have the focus is what the reader reads.
        for _ in range(100):
            self.pump(0.05)
            if self.focused and self.focused[-1] == name:
                return
        self.fail("the focus went to %r, not %r" % (self.focused[-1:] or None, name))

    def key(self, name):
        press_key(self.env, name)

    def test_the_tree_names_every_segment_and_legend_row(self):
        app = self.application()
        bar = self.find(app, self.pyatspi.ROLE_LIST, "Partitions")
        names = [bar.getChildAtIndex(i).name for i in range(bar.childCount)]
        self.assertEqual(names[:2], [FIRST, SECOND])
        self.assertTrue(all(n.startswith(("Partition ", "Free space")) for n in names), names)
        first = bar.getChildAtIndex(0)
        self.assertEqual(first.getRole(), self.pyatspi.ROLE_LIST_ITEM)
        self.assertTrue(first.description.startswith("CHS_START(0, 32, 33) / CHS_END(1023, 254, 63)\n"))
        self.assertTrue(first.description.endswith("Partition is: Primary / Is Active: Yes"))
        legend = self.find(app, self.pyatspi.ROLE_LIST, "Legend")
        self.assertEqual(legend.childCount, 12)
        self.assertEqual(legend.getChildAtIndex(4).name, "(07) Installable File System (NTFS, HPFS), colour red")

    def test_the_focus_follows_the_keys_and_the_details_box_shows_the_segment(self):
        app = self.application()
        bar = self.find(app, self.pyatspi.ROLE_LIST, "Partitions")
        count = bar.childCount
        last = bar.getChildAtIndex(count - 1).name
        details = self.find(app, self.pyatspi.ROLE_TEXT)

        def shown():
            text = details.queryText()
            return text.getText(0, text.characterCount)

        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], env=self.env, check=True, timeout=10)
        self.wait_for_focus("Exit")
        # Exit, About, the drive list, then the bar, where the first segment
        # is selected.
        for _ in range(3):
            self.key("Tab")
        self.wait_for_focus(FIRST)
        self.assertEqual(shown(), bar.getChildAtIndex(0).description)
        steps = [("Right", SECOND, 1), ("End", last, count - 1), ("Home", FIRST, 0)]
        for key, name, index in steps:
            self.key(key)
            self.wait_for_focus(name)
            self.assertEqual(shown(), bar.getChildAtIndex(index).description, key)
            self.assertTrue(bar.getChildAtIndex(index).getState().contains(self.pyatspi.STATE_FOCUSED), key)

    def test_the_drive_list_and_details_box_say_their_labels_and_the_windows_are_dialogs(self):
        app = self.application()
        main = self.find(app, self.pyatspi.ROLE_DIALOG)
        self.assertTrue(main.name.startswith("Slicewatch 1.0.0"), main.name)
        self.find(main, self.pyatspi.ROLE_COMBO_BOX, "Physical Drives List:")
        self.find(main, self.pyatspi.ROLE_TEXT, "Partition Information:")
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], env=self.env, check=True, timeout=10)
        self.key("alt+a")
        self.wait_for_focus("OK")
        self.find(self.application(), self.pyatspi.ROLE_DIALOG, "About Slicewatcher")
        self.key("Return")
        # Back where it was: the mnemonic clicked About without moving it.
        self.wait_for_focus("Exit")

    # Runs last (the names sort so): it turns the contents view on.
    def test_the_window_menu_says_its_items_their_keys_and_checks(self):
        app = self.application()
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], env=self.env, check=True, timeout=10)
        self.key("shift+F10")
        self.wait_for_focus("(menu)")
        menu = self.find(app, self.pyatspi.ROLE_POPUP_MENU)
        items = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
        named = [i for i in items if i.getRole() == self.pyatspi.ROLE_MENU_ITEM]
        self.assertEqual([i.name for i in named], ["Close", "About Slicewatcher...", "Open Image...",
                                                   "Show GPT Partitions", "Show Contents", "Check Disk...",
                                                   "Close Image"])
        keys = [i.queryAction().getKeyBinding(0) for i in named]
        self.assertEqual([k[-1:].lower() for k in keys], list("caogtki"), keys)
        self.assertFalse(any(i.getState().contains(self.pyatspi.STATE_CHECKED) for i in named))
        checkable_at_first = [i.name for i in named if i.getState().contains(self.pyatspi.STATE_CHECKABLE)]
        # The keys walk the items, and the reader hears each.
        self.key("Down")
        self.wait_for_focus("Close")
        self.key("Down")
        self.wait_for_focus("About Slicewatcher...")
        # T turns the contents view on; the Menu key opens the menu again,
        # where its item says it is checked.
        self.key("t")
        self.pump(0.5)
        self.key("Menu")
        self.wait_for_focus("(menu)")
        menu = self.find(app, self.pyatspi.ROLE_POPUP_MENU)
        contents = self.find(menu, self.pyatspi.ROLE_MENU_ITEM, "Show Contents").getState()
        self.assertTrue(contents.contains(self.pyatspi.STATE_CHECKED))
        gpt = self.find(menu, self.pyatspi.ROLE_MENU_ITEM, "Show GPT Partitions").getState()
        self.assertFalse(gpt.contains(self.pyatspi.STATE_CHECKED))
        # Both switches are checkable items, on or off, where Qt's bridge
        # carries the checkable state at all, as the checked item shows
        # (Qt 6.4's carries it for nothing: there the in-process test
        # ContentsView.TheOpenMenuSaysBothSwitchesAreCheckableAndWhichIsOn
        # reads what Qt gives the bridge).
        if contents.contains(self.pyatspi.STATE_CHECKABLE):
            self.assertEqual(checkable_at_first, ["Show GPT Partitions", "Show Contents"])
            self.assertTrue(gpt.contains(self.pyatspi.STATE_CHECKABLE))
        self.key("Escape")
        self.pump(0.3)


if __name__ == "__main__":
    unittest_main.main()
