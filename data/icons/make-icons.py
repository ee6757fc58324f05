#!/usr/bin/env python3
"""Writes the window's 32-pixel icon as a PNG, from its hand-drawn pixel map.

Reads src/app/main_icon_pixels.h (its palette and its 32 rows) and writes
  data/icons/window-icon-32.png   the pixel map as it is
the picture the tests compare the Windows icon (made from the same map by
src/app/windows/make_ico.py, which borrows read_pixel_map from here) with.
Run it again after changing the pixel map: data/icons/make-icons.py
`make-icons.py --check` writes nothing and fails if the PNG is out of date.

The desktop icons are not made here: they are a drawing of their own,
data/icons/hicolor/scalable/apps/slicewatcher.svg, rendered to PNGs of
every size when the program is built.
"""
import os
import re
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SOURCE = os.path.join(ROOT, "src", "app", "main_icon_pixels.h")
PNG_OUT = os.path.join(ROOT, "data", "icons", "window-icon-32.png")


def read_pixel_map(path):
    text = open(path, encoding="utf-8").read()
    palette_block = re.search(r"kMainIconPalette\[16\]\s*=\s*\{(.*?)\};", text, re.S).group(1)
    palette = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{6})\b", palette_block)]
    rows_block = re.search(r"kMainIconRows\[kMainIconSize\]\s*=\s*\{(.*?)\};", text, re.S).group(1)
    rows = re.findall(r'"([^"]*)"', rows_block)
    if len(palette) != 16 or len(rows) != 32 or any(len(r) != 32 for r in rows):
        sys.exit("make-icons: the pixel map must have 16 colours and 32 rows of 32 pixels")
    return palette, rows


def rgba(palette, ch):
    """A pixel's colour as (r, g, b, a); the palette holds 0x00BBGGRR values."""
    if ch == ".":
        return (0, 0, 0, 0)
    c = palette[int(ch, 16)]
    return (c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255)


def png_bytes(palette, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + b"".join(bytes(rgba(palette, ch)) for ch in row) for row in rows)
    header = struct.pack(">IIBBBBB", 32, 32, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    palette, rows = read_pixel_map(SOURCE)
    data = png_bytes(palette, rows)
    if sys.argv[1:] == ["--check"]:
        with open(PNG_OUT, "rb") as f:
            if f.read() != data:
                sys.exit(f"make-icons: {PNG_OUT} is not the pixel map of {SOURCE}: run data/icons/make-icons.py")
        return
    with open(PNG_OUT, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
