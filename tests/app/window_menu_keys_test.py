#!/usr/bin/env python3
"""The window's keyboard under a real window manager: the window runs on a
virtual X display (Xvfb) under openbox, which keeps Alt+Space for its own
menu as most desktops do; real keys come from xdotool, the window's pixels
from the X server.

  window_menu_keys_test.py WINDOW_BIN

Needs Xvfb, openbox, xdotool and ImageMagick's import; skips (77) without
them, and fails in CI."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_pixels import read_png_rgb as read_png  # noqa: E402
import unittest_main  # noqa: E402
from virtual_display import start_xvfb, stop  # noqa: E402

WINDOW = sys.argv[1] if len(sys.argv) > 1 else "build/src/app/slicewatcher"
TOOLS = ["Xvfb", "openbox", "xdotool", "import"]


class WindowMenuKeys(unittest.TestCase):
    # One display and window manager for the class, a window for each test.
    @classmethod
    def setUpClass(cls):
        missing = [t for t in TOOLS if shutil.which(t) is None]
        if missing:
            raise unittest.SkipTest("missing: " + " ".join(missing))
        cls.tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.tmp.cleanup)
        xvfb, number = start_xvfb("1024x768x24")
        cls.addClassCleanup(stop, xvfb)
        assert number, "Xvfb did not start"
        cls.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        cls.env.update(DISPLAY=":" + number, XDG_RUNTIME_DIR=cls.tmp.name, HOME=cls.tmp.name)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=cls.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        cls.addClassCleanup(stop, wm)
        # The manager is running once it answers for the active window.
        for _ in range(100):
            if subprocess.run(["xdotool", "getactivewindow"], env=cls.env, capture_output=True).returncode == 0:
                break
            time.sleep(0.05)
        # The pointer away from the window, where it hovers nothing.
        subprocess.run(["xdotool", "mousemove", "0", "0"], env=cls.env, capture_output=True, timeout=10)

    def setUp(self):
        self.app = subprocess.Popen([WINDOW, "--demo"], env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.addCleanup(stop, self.app)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "Slicewatch 1.0.0"], env=self.env,
                               capture_output=True, timeout=30)
        self.window_id = found.stdout.decode().split()[0]
        self.xdotool("windowactivate", "--sync", self.window_id)
        # Shown is not yet painted: until two grabs agree.
        self.start = self.settled()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True, timeout=10)

    def key(self, *names):
        self.xdotool("key", "--delay", "50", *names)

    def shown(self, *search):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", *search], env=self.env,
                               capture_output=True, timeout=10)
        return found.stdout.split()

    def ours(self):
        return self.shown("--pid", str(self.app.pid))

    def wait_until(self, what, condition):
        for _ in range(100):
            if condition():
                return
            time.sleep(0.05)
        self.fail(what)

    def grab(self):
        path = os.path.join(self.tmp.name, "grab.png")
        subprocess.run(["import", "-window", self.window_id, "PNG24:" + path], env=self.env, check=True,
                       capture_output=True, timeout=30)
        return read_png(path)

    def settled(self):
        previous = None
        for _ in range(20):
            picture = self.grab()
            if picture == previous:
                return picture
            previous = picture
            time.sleep(0.1)
        return previous

    def differing(self, a, b):
        """The pixels where two grabs differ, as (x, y)."""
        return [(x, y) for y, (ra, rb) in enumerate(zip(a[2], b[2])) for x, (pa, pb) in enumerate(zip(ra, rb))
                if pa != pb]

    def test_alt_space_is_the_window_managers_and_shift_f10_and_menu_are_the_windows(self):
        everything = len(self.shown("--maxdepth", "1", "--name", ""))
        self.key("alt+space")
        self.wait_until("openbox showed no menu", lambda: len(self.shown("--maxdepth", "1", "--name", "")) > everything)
        self.assertEqual(len(self.ours()), 1, "the window opened a menu of its own")
        self.key("Escape")
        self.wait_until("openbox's menu stayed", lambda: len(self.shown("--maxdepth", "1", "--name", "")) == everything)
        # From Exit, from the drive list (which keeps the Menu key), from
        # the details box (whose own menu it opened).
        for keys in (["shift+F10"], ["Menu"], ["Tab", "Tab", "Menu"], ["Tab", "Tab", "Tab", "shift+F10"]):
            with self.subTest(keys=keys):
                self.key(*keys)
                self.wait_until("no window menu", lambda: len(self.ours()) == 2)
                self.key("Escape")
                self.wait_until("the menu stayed", lambda: len(self.ours()) == 1)
        # A letter chooses the item: About, from the details box's menu.
        self.key("Menu")
        self.wait_until("no window menu", lambda: len(self.ours()) == 2)
        self.key("a")
        self.wait_until("no About box", lambda: self.shown("--name", "About Slicewatcher"))
        self.key("Return")
        self.wait_until("the About box stayed", lambda: not self.shown("--name", "About Slicewatcher"))

    def test_access_keys_are_underlined_while_alt_is_held(self):
        self.xdotool("keydown", "alt")
        try:
            held = self.settled()
        finally:
            self.xdotool("keyup", "alt")
        released = self.settled()
        self.assertEqual(released, self.start, "the underlines stayed")
        changed = self.differing(self.start, held)
        self.assertTrue(changed, "nothing was underlined")
        # Underlines are rows: the changed pixels lie on few lines (one under
        # each of Exit, About and Represent) and are dark.
        rows = sorted({y for _, y in changed})
        self.assertLessEqual(len(rows), 6, rows)
        self.assertTrue(all(sum(held[2][y][x]) < 3 * 100 for x, y in changed))

    def test_the_keyboard_focus_shows_on_buttons_and_as_the_details_box_caret(self):
        # Exit has the focus from the start, unmarked until keys move it.
        self.key("Tab", "shift+Tab")
        exit_marked = self.settled()
        changed = self.differing(self.start, exit_marked)
        self.assertTrue(changed, "Exit's focus does not show")
        xs, ys = [x for x, _ in changed], [y for _, y in changed]
        # A dotted rectangle inside the button: about 40 x 14 pixels here.
        self.assertLess(max(xs) - min(xs), 80)
        self.assertLess(max(ys) - min(ys), 26)
        # Tab through About, the drive list, the bar (whose first segment the
        # box then shows) and Represent to the box; Tab again goes round to
        # Exit, leaving the box's text as it was.
        self.key(*["Tab"] * 5)
        in_box = self.settled()
        self.key("Tab")
        caret = set(self.differing(in_box, self.settled())) - set(changed)
        self.assertTrue(caret, "the details box shows no caret")
        xs, ys = [x for x, _ in caret], [y for _, y in caret]
        self.assertLessEqual(max(xs) - min(xs), 1, "the caret is a thin upright line")
        self.assertGreaterEqual(max(ys) - min(ys), 8)


if __name__ == "__main__":
    unittest_main.main()
