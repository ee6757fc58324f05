#!/usr/bin/env python3
"""Writes the Windows icon IDI_MAIN from the hand-drawn pixel map.

    make_ico.py MAIN_ICON_PIXELS_H OUT.ico

One 32 x 32 image in 16 colours (4 bits per pixel, the palette of the map)
with its transparency mask, as the icon group of the resource script holds
it. The pixel map is read by data/icons/make-icons.py, which makes the
desktop icons from the same file, so that there is no second copy.
"""
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_ICONS = os.path.join(HERE, "..", "..", "..", "data", "icons", "make-icons.py")


def load_reader():
    found = importlib.util.spec_from_file_location("make_icons", MAKE_ICONS)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.read_pixel_map


def ico_bytes(palette, rows):
    size = 32
    # The colour bitmap: 4 bits per pixel, rows bottom-up, each row padded
    # to 32 bits (32 pixels are 16 bytes, already a multiple of 4).
    xor = b""
    for row in reversed(rows):
        line = bytearray()
        for x in range(0, size, 2):
            hi = 0 if row[x] == "." else int(row[x], 16)
            lo = 0 if row[x + 1] == "." else int(row[x + 1], 16)
            line.append((hi << 4) | lo)
        xor += bytes(line)
    # The mask: 1 bit per pixel, 1 = transparent, rows bottom-up, 32 bits each.
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if row[x] == "." else 0)
        mask += struct.pack(">I", bits)
    # The palette as RGBQUAD (blue, green, red, 0); the map holds 0x00BBGGRR.
    quads = b"".join(struct.pack("<BBBB", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 0) for c in palette)
    # BITMAPINFOHEADER: the height counts the colour bitmap and the mask.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + quads + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)  # reserved, type icon, one image
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_ico.py MAIN_ICON_PIXELS_H OUT.ico")
    palette, rows = load_reader()(sys.argv[1])
    data = ico_bytes(palette, rows)
    with open(sys.argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
