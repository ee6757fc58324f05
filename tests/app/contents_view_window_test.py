#!/usr/bin/env python3
"""The window's contents view on a GPT image that sfdisk lays out: an EFI
system partition, 11 MiB unallocated, a Linux filesystem.

- The screenshot (--screenshot --gpt --contents) draws the EFI system
  partition light grey and the gap white; without --contents the partition
  is white, as the GPT view has always drawn a type the legend does not name.
- On a virtual X display (Xvfb), the real pointer (xdotool) over the gap
  makes the details box show the unallocated details, read back over the
  accessibility bus (at-spi2-core, pyatspi) as a screen reader reads it.

  contents_view_window_test.py WINDOW_BIN

Needs sfdisk; the hover also Xvfb, xdotool, dbus-daemon, at-spi2-core and
python3-pyatspi (run it with the Debian python3 that has pyatspi). Skips
(77) without them, and fails in CI."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_pixels import read_png_rgb as read_png  # noqa: E402
import unittest_main  # noqa: E402
from accessibility_session import missing_for_screen_reader, pump_events, start_accessibility_session  # noqa: E402
from virtual_display import stop  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ImportWarning)

WINDOW = sys.argv[1] if len(sys.argv) > 1 else "build/src/app/slicewatcher"

GREY, WHITE, GREEN = (192, 192, 192), (255, 255, 255), (20, 200, 0)
# 64 MiB in 512-byte sectors: the EFI system partition over sectors 2048 to
# 18431, the gap to 40959, Linux from 40960 to the last usable LBA.
LAYOUT = """label: gpt
start=2048, size=16384, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
start=40960, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4
"""
GAP = "Unallocated space\nLBA_START: 18432 / LBA_END: 40960\nNumber of Sectors: 22528\nSize: 11 MB"


def make_image(directory):
    path = os.path.join(directory, "gpt.img")
    with open(path, "wb") as f:
        f.truncate(64 << 20)
    subprocess.run(["sfdisk", "-q", path], input=LAYOUT.encode(), check=True, capture_output=True, timeout=30)
    return path


def runs(row, start):
    """The colour runs of a row from x = start up to the bar's frame: the
    first pixel that is none of the bar's three colours."""
    out, x = [], start
    while x < len(row) and row[x] in (GREY, WHITE, GREEN):
        end = x
        while end < len(row) and row[end] == row[x]:
            end += 1
        out.append((row[x], end - x))
        x = end
    return out


class ContentsViewWindow(unittest.TestCase):
    def setUp(self):
        if shutil.which("sfdisk") is None:
            self.skipTest("sfdisk is not installed (Debian package fdisk)")
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.image = make_image(self.tmp.name)

    def screenshot(self, *options):
        shot = os.path.join(self.tmp.name, "shot.png")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["XDG_RUNTIME_DIR"] = self.tmp.name
        subprocess.run([WINDOW, "--screenshot", shot, *options, self.image], env=env, check=True,
                       capture_output=True, timeout=60)
        return read_png(shot)[2]

    def test_the_efi_system_partition_is_light_grey_and_the_gap_white(self):
        rows = self.screenshot("--gpt", "--contents")
        # The bar's rows are those with a long grey run; the legend and the
        # frame have none.
        wide = [GREY] * 20
        found = [(y, x) for y, row in enumerate(rows) for x in range(len(row) - 20)
                 if row[x] == GREY and row[x:x + 20] == wide]
        self.assertTrue(found, "no light grey segment in the window")
        y, x = found[0]
        y += 10  # inside the bar, below its first row
        bar = runs(rows[y], x)
        # (The bar's last pixels are white beyond the disk's last sector, as
        # in every view.)
        self.assertEqual([colour for colour, _ in bar[:3]], [GREY, WHITE, GREEN], bar)
        # Their widths as the sectors have them: 16384 against 22528.
        self.assertAlmostEqual(bar[0][1] / bar[1][1], 16384 / 22528, delta=0.05)

        # Without the contents view the partition is white as the gap is,
        # and no grey is drawn anywhere on that row.
        rows = self.screenshot("--gpt")
        self.assertNotIn(GREY, rows[y])
        self.assertEqual([colour for colour, _ in runs(rows[y], x)[:2]], [WHITE, GREEN])

    def test_the_pointer_over_the_gap_shows_its_details(self):
        why = missing_for_screen_reader()
        if why:
            self.skipTest(why)

        env, pyatspi, context = start_accessibility_session(self.addCleanup, self.tmp.name)

        app = subprocess.Popen([WINDOW, "--gpt", "--contents", self.image], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.addCleanup(stop, app)
        subprocess.run(["xdotool", "search", "--sync", "--name", "Slicewatch 1.0.0"], env=env, check=True,
                       capture_output=True, timeout=30)

        def pump(seconds):
            pump_events(context, seconds)

        def find(root, role, name=None):
            nodes = pyatspi.utils.findAllDescendants(root, lambda n: n.getRole() == role)
            return next((n for n in nodes if name is None or n.name == name), None)

        window = None
        for _ in range(300):  # a busy machine may take a while
            window = next((a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "slicewatcher"),
                          None)
            if window is not None and find(window, pyatspi.ROLE_LIST, "Partitions") is not None:
                break
            pump(0.1)
        self.assertIsNotNone(window, "the window did not show on the accessibility bus")
        bar = find(window, pyatspi.ROLE_LIST, "Partitions")
        names = [bar.getChildAtIndex(i).name for i in range(bar.childCount)]
        self.assertIn("Unallocated space, 11 MB", names)
        details = find(window, pyatspi.ROLE_TEXT)

        def shown():
            text = details.queryText()
            return text.getText(0, text.characterCount).replace("\r", "")

        def hover(name):
            """The details box's text once the pointer is over the middle of
            the segment of that name and the box has changed."""
            before = shown()
            box = bar.getChildAtIndex(names.index(name)).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            x, y = box.x + box.width // 2, box.y + box.height // 2
            # Two moves: the first may only bring the pointer onto the window.
            for dx in (0, 1):
                subprocess.run(["xdotool", "mousemove", str(x + dx), str(y)], env=env, check=True, timeout=10)
                pump(0.2)
            for _ in range(50):
                if shown() != before:
                    break
                pump(0.1)
            return shown()

        self.assertEqual(hover("Unallocated space, 11 MB"), GAP)
        efi = hover(names[0])
        self.assertTrue(efi.startswith("GPT_ENTRY: 1 of 128 / HEADER: Primary\n"), efi)
        # Zeros hold nothing that libblkid knows.
        self.assertTrue(efi.endswith("\nPartition is: GPT / Is Active: No\nContents: none found"), efi)


if __name__ == "__main__":
    unittest_main.main()
