#!/usr/bin/env python3
"""--screenshot under QT_SCALE_FACTOR=2 writes the window at its device pixel
ratio: twice the plain picture's width and height (988 x 984 on the sample
disk), drawn as the window is. Scaled down, its partition bar and legend
swatches are the plain picture's: every pixel of a bar segment or a swatch
(a coloured pixel inside a run of its own colour) is the colour of the
2 x 2 block it became, and the other way round.

  scaled_screenshot_test.py WINDOW_BIN"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_pixels import read_png_rgb  # noqa: E402

WINDOW = sys.argv[1] if len(sys.argv) > 1 else "build/src/app/slicewatcher"
# The frame's caption bar is a blue gradient, not a partition colour.
CAPTION = 4 + 22


def coloured(pixel):
    return len(set(pixel)) > 1


def solid(rows, x, y, reach):
    """Whether the pixel is coloured and its neighbours within reach share it."""
    pixel = rows[y][x]
    if not coloured(pixel):
        return False
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            if rows[y + dy][x + dx] != pixel:
                return False
    return True


class ScaledScreenshot(unittest.TestCase):
    def shoot(self, tmp, name, scale):
        path = os.path.join(tmp, name)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        if scale:
            env["QT_SCALE_FACTOR"] = scale
        result = subprocess.run([WINDOW, "--screenshot", path, "--demo"], env=env, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return read_png_rgb(path)

    def test_scale_two_is_the_plain_window_at_twice_the_pixels(self):
        with tempfile.TemporaryDirectory() as tmp:
            w1, h1, plain = self.shoot(tmp, "plain.png", None)
            w2, h2, scaled = self.shoot(tmp, "scaled.png", "2")
        self.assertEqual((w1, h1), (494, 492))
        self.assertEqual((w2, h2), (988, 984))

        checked = 0
        for y in range(CAPTION + 1, h1 - 1):
            for x in range(1, w1 - 1):
                if solid(plain, x, y, 1):
                    block = {scaled[2 * y + dy][2 * x + dx] for dy in (0, 1) for dx in (0, 1)}
                    self.assertEqual(block, {plain[y][x]}, (x, y))
                    checked += 1
        # The bar alone is some 470 x 50 coloured pixels.
        self.assertGreater(checked, 10000)
        for y in range(2 * CAPTION + 2, h2 - 2):
            for x in range(2, w2 - 2):
                if solid(scaled, x, y, 2):
                    near = {plain[y // 2 + dy][x // 2 + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)}
                    self.assertIn(scaled[y][x], near, (x, y))


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    import unittest_main
    unittest_main.main()
