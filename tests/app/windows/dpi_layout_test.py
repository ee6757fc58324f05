#!/usr/bin/env python3
"""The window under Wine at 96, 120, 144 and 192 DPI (the prefix's LogPixels),
against its own layout at 96 DPI scaled: every control's place, the
legend's swatches and the height of its text, and the two labels beside
the drive list and the details box, each showing its whole text on one
line. Then a window at 96 DPI told that it moved to a 144-DPI monitor
(WM_DPICHANGED) must take the layout a window started at 144 DPI has.

    dpi_layout_test.py WINE SLICEWATCHER_EXE PROBE_EXE WORK_DIR

The DPI is the prefix's, so no other Wine program may run meanwhile (CTest
runs this alone); LogPixels is removed again at the end.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, HERE)
from png_pixels import read_png_rgb  # noqa: E402
import bar_pixels  # noqa: E402

WINE, EXE, PROBE, WORK = sys.argv[1:5]
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
LABELS = {"Physical Drives List:": 1002, "Partition Information:": 1004}  # label: the control it labels
LEGEND_ID = 1001
LEGEND_COLOURS = bar_pixels.LEGEND


def wine(*args, **kw):
    return subprocess.run([WINE, *args], capture_output=True, text=True, check=False, **kw)


def probe(*args):
    result = wine(PROBE, *args)
    if result.returncode != 0:
        sys.exit(f"FAIL: window_probe {' '.join(args)} failed")
    return result.stdout.replace("\r", "")


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def set_dpi(dpi):
    wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")


def parse_layout(text):
    lines = text.splitlines()
    client = tuple(int(v) for v in lines[0].split()[1:5])
    controls = []
    for line in lines[1:]:
        parts = line.split(" ", 6)
        if len(parts) < 6:
            sys.exit(f"FAIL: window_probe layout wrote {line!r}")
        controls.append({"id": int(parts[0]), "class": parts[1], "rect": tuple(int(v) for v in parts[2:6]),
                         "text": parts[6] if len(parts) > 6 else ""})
    return client, controls


def live_layout(image, dpi_change=None):
    """The layout of a window showing the image, read by the probe (after
    a WM_DPICHANGED to dpi_change, when given)."""
    window = subprocess.Popen([WINE, EXE, image], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        handle = probe("wait", "Slicewatch 1.0.0", "30").strip()
        if dpi_change:
            probe("dpichange", handle, str(dpi_change))
        layout = parse_layout(probe("layout", handle))
        probe("close", handle)
        if window.wait(timeout=30) != 0:
            sys.exit("FAIL: slicewatcher.exe did not exit with 0")
        return layout
    finally:
        if window.poll() is None:
            window.kill()


def screenshot(image, name):
    out = os.path.join(WORK, name)
    if wine(EXE, "--screenshot", wine_path(out), image).returncode != 0:
        sys.exit("FAIL: no screenshot")
    return read_png_rgb(out)[2]


def dark(c):
    return c[0] < 0x80 and c[1] < 0x80 and c[2] < 0x80


def ink_columns(rows, left, top, right, bottom):
    columns = [x for x in range(left, right) if any(dark(rows[y][x]) for y in range(top, bottom))]
    return (columns[0], columns[-1]) if columns else None


def legend_facts(rows, origin, rect):
    """The legend's swatches (left, top, width, height in the legend) in
    reading order, and the height of the ink of its first text row."""
    left, top = origin[0] + rect[0], origin[1] + rect[1]
    right, bottom = origin[0] + rect[2], origin[1] + rect[3]
    seen, swatches = set(), []
    for y in range(top, bottom):
        for x in range(left, right):
            c = rows[y][x]
            if c in LEGEND_COLOURS and (x, y) not in seen:
                w = 0
                while rows[y][x + w] == c:
                    w += 1
                h = 0
                while rows[y + h][x] == c:
                    h += 1
                for yy in range(y, y + h):
                    for xx in range(x, x + w):
                        seen.add((xx, yy))
                swatches.append((x - left, y - top, w, h))
    # Where the swatches are, from the first one: the legend's frame is
    # the system's, which need not scale with the DPI.
    x0, y0, w0, h0 = swatches[0]
    swatches = [(x - x0, y - y0, w, h) for x, y, w, h in swatches]
    # The first swatch's label: to its right, no further up or down than
    # half a swatch (the rows are a swatch apart).
    band = range(top + y0 - h0 // 2, top + y0 + h0 + h0 // 2)
    ink = [y for y in band if any(dark(rows[y][x]) for x in range(left + x0 + w0, min(right, left + x0 + 12 * w0)))]
    return swatches, ink[-1] - ink[0] + 1 if ink else 0


def near(got, want, fraction, slack):
    return abs(got - want) <= fraction * abs(want) + slack


def check_dpi(dpi, image, base):
    failures = []
    client, controls = live_layout(image)
    rows = screenshot(image, f"window-{dpi}.png")
    scale = dpi / 96
    # The window and its controls: the 96-DPI layout scaled. Dialog units
    # round to whole base units, which are off the exact scale by up to 8 %.
    for name, got, want in [("client width", client[2], base["client"][2]),
                            ("client height", client[3], base["client"][3])]:
        if not near(got, want * scale, 0.08, 2):
            failures.append(f"{dpi} DPI: {name} {got}, 96 DPI scaled: {want * scale:.0f}")
    for got, want in zip(controls, base["controls"]):
        for k in range(4):
            if not near(got["rect"][k], want["rect"][k] * scale, 0.08, 2):
                failures.append(f"{dpi} DPI: control {got['id']} {got['text']!r} at {got['rect']}, "
                                f"96 DPI scaled: {tuple(round(v * scale) for v in want['rect'])}")
                break
    # The legend: each swatch where the 96-DPI one is, scaled, as big as
    # it scaled, and the labels' text as much taller.
    legend = next(c for c in controls if c["id"] == LEGEND_ID)
    swatches, text_height = legend_facts(rows, client, legend["rect"])
    if len(swatches) != len(base["swatches"]):
        failures.append(f"{dpi} DPI: {len(swatches)} legend swatches, {len(base['swatches'])} at 96 DPI")
    for got, want in zip(swatches, base["swatches"]):
        if not all(near(g, w * scale, 0.05, 2) for g, w in zip(got, want)):
            failures.append(f"{dpi} DPI: legend swatch {got}, 96 DPI scaled: {tuple(round(v * scale) for v in want)}")
            break
    if not near(text_height, base["text_height"] * scale, 0.2, 1):
        failures.append(f"{dpi} DPI: the legend's text is {text_height} pixels high, at 96 DPI {base['text_height']}")
    # The labels: one line, all of the text, as the same face draws it on a
    # line of its own, and clear of the control each labels.
    for text, labelled_id in LABELS.items():
        label = next(c for c in controls if c["text"] == text)
        labelled = next(c for c in controls if c["id"] == labelled_id)
        l, t, r, b = label["rect"]
        shown = ink_columns(rows, client[0] + l, client[1] + t, client[0] + r, client[1] + b)
        whole = tuple(int(v) for v in probe("ink", text).split())
        shown = (shown[0] - client[0] - l, shown[1] - client[0] - l) if shown else None
        if shown is None or abs(shown[0] - whole[0]) > 1 or abs(shown[1] - whole[1]) > 1:
            failures.append(f"{dpi} DPI: {text!r} shows ink at columns {shown}, the whole text at {whole}")
        if r > labelled["rect"][0]:
            failures.append(f"{dpi} DPI: {text!r} ends at {r}, over the control it labels at {labelled['rect'][0]}")
    print(f"{dpi} DPI: client {client[2]} x {client[3]}, {len(swatches)} swatches, first {swatches[0]}, "
          f"legend text {text_height} pixels high")
    return failures, (client, controls)


def main():
    os.makedirs(WORK, exist_ok=True)
    image = os.path.join(WORK, "dpi.img")
    bar_pixels.write_image(image)
    image = wine_path(image)
    failures = []
    try:
        set_dpi(96)
        client, controls = live_layout(image)
        rows = screenshot(image, "window-96.png")
        legend = next(c for c in controls if c["id"] == LEGEND_ID)
        swatches, text_height = legend_facts(rows, client, legend["rect"])
        base = {"client": client, "controls": controls, "swatches": swatches, "text_height": text_height}
        layouts = {}
        for dpi in (96, 120, 144, 192):
            set_dpi(dpi)
            found, layouts[dpi] = check_dpi(dpi, image, base)
            failures += found
        # Moved from 96 to 144 DPI: as if started at 144.
        set_dpi(96)
        moved_client, moved = live_layout(image, dpi_change=144)
        started_client, started = layouts[144]
        if moved_client[2:] != started_client[2:]:
            failures.append(f"after WM_DPICHANGED to 144: client {moved_client[2:]}, started at 144: {started_client[2:]}")
        for got, want in zip(moved, started):
            if got["rect"] != want["rect"]:
                failures.append(f"after WM_DPICHANGED to 144: {got['id']} {got['text']!r} at {got['rect']}, "
                                f"started at 144: {want['rect']}")
    finally:
        wine("reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
