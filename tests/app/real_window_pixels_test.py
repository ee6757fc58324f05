#!/usr/bin/env python3
"""--screenshot draws the window as the real window is: on a virtual X display
(Xvfb), the client area of the shown window, grabbed from the X server, is
pixel for pixel the client area of the screenshot, at QT_SCALE_FACTOR 1 and 2.

  real_window_pixels_test.py WINDOW_BIN

Needs Xvfb, xdotool and ImageMagick's import; skips (77) without them, and
fails in CI."""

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
TOOLS = ["Xvfb", "xdotool", "import"]
BORDER, CAPTION = 4, 22  # the screenshot's frame, in logical pixels


class RealWindow(unittest.TestCase):
    def setUp(self):
        missing = [t for t in TOOLS if shutil.which(t) is None]
        if missing:
            self.skipTest("missing: " + " ".join(missing))
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.xvfb, number = start_xvfb("1600x1200x24")
        self.addCleanup(stop, self.xvfb)
        self.assertTrue(number, "Xvfb did not start")
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        self.env.update(DISPLAY=":" + number, XDG_RUNTIME_DIR=self.tmp.name)

    def grab(self, window_id, path):
        subprocess.run(["import", "-window", window_id, "PNG24:" + path], env=self.env, check=True,
                       capture_output=True, timeout=30)
        return read_png(path)

    def test_the_screenshot_is_the_shown_window(self):
        for scale in ("1", "2"):
            with self.subTest(scale=scale):
                env = dict(self.env, QT_SCALE_FACTOR=scale)
                shot = os.path.join(self.tmp.name, "shot%s.png" % scale)
                offscreen = {k: v for k, v in env.items() if k != "DISPLAY"}
                subprocess.run([WINDOW, "--screenshot", shot, "--demo"], env=offscreen, check=True,
                               capture_output=True, timeout=60)
                width, height, picture = read_png(shot)
                ratio = int(scale)
                left, top = BORDER * ratio, (BORDER + CAPTION) * ratio
                client = [row[left:width - left] for row in picture[top:height - BORDER * ratio]]

                app = subprocess.Popen([WINDOW, "--demo"], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
                try:
                    found = subprocess.run(["xdotool", "search", "--sync", "--name", "Slicewatch 1.0.0"],
                                           env=env, capture_output=True, timeout=30)
                    window_id = found.stdout.decode().split()[0]
                    # Shown is not yet painted: grab until the picture settles
                    # on the screenshot, or give up after some tries.
                    differing = None
                    for _ in range(15):
                        w, h, real = self.grab(window_id, os.path.join(self.tmp.name, "real.png"))
                        if (w, h) == (len(client[0]), len(client)):
                            differing = sum(a != b for ra, rb in zip(real, client) for a, b in zip(ra, rb))
                            if differing == 0:
                                break
                        time.sleep(0.2)
                finally:
                    stop(app)
                self.assertEqual((w, h), (len(client[0]), len(client)))
                self.assertEqual(differing, 0)


if __name__ == "__main__":
    unittest_main.main()
