#!/usr/bin/env python3
"""The window shown on a display warns once on stderr when it runs as root
(it would draw with root's rights on the user's display), and says nothing
of the kind for any other user. On a virtual X display (Xvfb); the window is
found with xdotool, then ended.

  root_window_warning_test.py WINDOW_BIN

Skips (77) without Xvfb or xdotool, and fails in CI."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import unittest_main  # noqa: E402
from virtual_display import start_xvfb, stop  # noqa: E402

WINDOW = sys.argv[1] if len(sys.argv) > 1 else "build/src/app/slicewatcher"
WARNING = "slicewatcher: do not run the window as root"


class RootWindow(unittest.TestCase):
    def test_warns_once_when_root(self):
        missing = [t for t in ("Xvfb", "xdotool") if shutil.which(t) is None]
        if missing:
            self.skipTest("missing: " + " ".join(missing))
        with tempfile.TemporaryDirectory() as tmp:
            xvfb, number = start_xvfb("1024x768x24")
            self.addCleanup(stop, xvfb)
            self.assertTrue(number, "Xvfb did not start")
            env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            env.update(DISPLAY=":" + number, XDG_RUNTIME_DIR=tmp)
            with open(os.path.join(tmp, "stderr"), "w+") as err:
                app = subprocess.Popen([WINDOW, "--demo"], env=env, stdout=subprocess.DEVNULL, stderr=err)
                try:
                    found = subprocess.run(["xdotool", "search", "--sync", "--name", "Slicewatch 1.0.0"],
                                           env=env, capture_output=True, timeout=30)
                    self.assertEqual(found.returncode, 0, "the window was not shown")
                finally:
                    stop(app)
                err.seek(0)
                said = err.read()
        self.assertEqual(said.count(WARNING), 1 if os.geteuid() == 0 else 0, said)


if __name__ == "__main__":
    unittest_main.main()
