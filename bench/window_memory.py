#!/usr/bin/env python3
"""Memory of the window switched quickly through many drives that each hold
the largest GUID partition table a header may claim (32768 entries, every one
used; list_memory.py's image): the real program on a virtual X display, in the
GPT view, its drive list stepped through with real Down presses (xdotool) a
few milliseconds apart, so that most reads are superseded before they end.
Prints the resident set size (VmRSS) and its peak (VmHWM) once the first drive
is shown, once the last one is, and two seconds after (settled). Each drive's
read is superseded by the next: the window should keep about one drive's view,
not run every read to the end at once.

usage: bench/window_memory.py [WINDOW_BIN] [DRIVES] [KEY_DELAY_MS]

Needs Xvfb and xdotool; the image is sparse (8 GiB, about 8 MiB written)."""

import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import list_memory  # noqa: E402
from virtual_display import start_xvfb, stop  # noqa: E402

WINDOW = sys.argv[1] if len(sys.argv) > 1 else "build/src/app/slicewatcher"
DRIVES = int(sys.argv[2]) if len(sys.argv) > 2 else 32
KEY_DELAY_MS = int(sys.argv[3]) if len(sys.argv) > 3 else 20
PATIENCE = 600  # seconds: only a broken window takes this long


def memory(pid):
    """VmRSS and VmHWM of the process, in MiB."""
    with open("/proc/%d/status" % pid) as f:
        text = f.read()
    return tuple(int(re.search(r"%s:\s+(\d+) kB" % key, text).group(1)) / 1024 for key in ("VmRSS", "VmHWM"))


def caption(env, window_id):
    got = subprocess.run(["xdotool", "getwindowname", window_id], env=env, capture_output=True, text=True,
                         timeout=10)
    return got.stdout.strip()


def wait_for_caption(env, window_id, drive):
    wanted = '"Physical Disk %d"' % drive
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        if wanted in caption(env, window_id):
            return
        time.sleep(0.05)
    sys.exit("window_memory: drive %d was never shown" % drive)


def main():
    with tempfile.TemporaryDirectory(prefix="slicewatcher-window-memory-") as tmp:
        image = os.path.join(tmp, "gpt32768.img")
        list_memory.write_image(image)
        # One image under many names: each name is a drive of its own.
        paths = []
        for n in range(DRIVES):
            paths.append(os.path.join(tmp, "drive%02d.img" % n))
            os.symlink(image, paths[-1])
        xvfb, display = start_xvfb("1024x768x24")
        try:
            env = dict(os.environ, DISPLAY=":" + display, QT_QPA_PLATFORM="xcb")
            app = subprocess.Popen([WINDOW, "--gpt", *paths], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app.pid),
                                        "--name", "^Slicewatch"], env=env, capture_output=True, text=True,
                                       timeout=PATIENCE)
                window_id = found.stdout.split()[0]
                wait_for_caption(env, window_id, 0)
                first = memory(app.pid)
                subprocess.run(["xdotool", "windowfocus", "--sync", window_id], env=env, check=True, timeout=10)
                # Exit, About, then the drive list.
                subprocess.run(["xdotool", "key", "Tab", "Tab"], env=env, check=True, timeout=10)
                start = time.monotonic()
                subprocess.run(["xdotool", "key", "--delay", str(KEY_DELAY_MS), *["Down"] * (DRIVES - 1)],
                               env=env, check=True, timeout=PATIENCE)
                # The list is sorted by text: Disk 10 comes before Disk 2.
                last_listed = max(range(DRIVES), key=lambda n: "Physical Disk %d" % n)
                wait_for_caption(env, window_id, last_listed)
                elapsed = time.monotonic() - start
                last = memory(app.pid)
                time.sleep(2)
                settled = memory(app.pid)
            finally:
                stop(app)
        finally:
            stop(xvfb)
    print("%d drives of %d GPT entries, Down every %d ms" % (DRIVES, list_memory.ENTRIES, KEY_DELAY_MS))
    print("first drive shown:     VmRSS %7.1f MiB, peak %7.1f MiB" % first)
    print("last drive shown:      VmRSS %7.1f MiB, peak %7.1f MiB (%.1f s after the first Down)"
          % (last + (elapsed,)))
    print("two seconds later:     VmRSS %7.1f MiB, peak %7.1f MiB" % settled)


if __name__ == "__main__":
    main()
