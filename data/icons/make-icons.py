#!/usr/bin/env python3
"""Makes the desktop icons from the hand-drawn pixel map of the window's icon.

Reads src/app/main_icon_pixels.h (its palette and its 32 rows) and writes
  data/icons/hicolor/32x32/apps/slicewatcher.png   the pixel map as it is
  data/icons/hicolor/scalable/apps/slicewatcher.svg one square per pixel run
so that the icon a desktop shows is the one the window carries. Run it again
after changing the pixel map: data/icons/make-icons.py
"""
import os
import re
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SOURCE = os.path.join(ROOT, "src", "app", "main_icon_pixels.h")
PNG_OUT = os.path.join(ROOT, "data", "icons", "hicolor", "32x32", "apps", "slicewatcher.png")
SVG_OUT = os.path.join(ROOT, "data", "icons", "hicolor", "scalable", "apps", "slicewatcher.svg")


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


def svg_text(palette, rows):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32"'
             ' shape-rendering="crispEdges">',
             "<title>Slicewatcher</title>"]
    for y, row in enumerate(rows):
        x = 0
        while x < 32:
            ch = row[x]
            end = x
            while end < 32 and row[end] == ch:
                end += 1
            if ch != ".":
                r, g, b, _ = rgba(palette, ch)
                parts.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" '
                             f'fill="#{r:02x}{g:02x}{b:02x}"/>')
            x = end
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    palette, rows = read_pixel_map(SOURCE)
    for path in (PNG_OUT, SVG_OUT):
        os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(PNG_OUT, "wb") as f:
        f.write(png_bytes(palette, rows))
    with open(SVG_OUT, "w", encoding="utf-8") as f:
        f.write(svg_text(palette, rows))


if __name__ == "__main__":
    main()
