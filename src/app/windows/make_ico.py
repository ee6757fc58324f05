#!/usr/bin/env python3
"""Writes the Windows icons of slicewatcher.exe.

    make_ico.py pixel-map MAIN_ICON_PIXELS_H OUT.ico
    make_ico.py drawing RSVG_CONVERT SVG OUT.ico

pixel-map: the dialogs' icon IDI_MAIN, the hand-drawn pixel map as it is:
one 32 x 32 image in 16 colours (4 bits per pixel, the palette of the map)
with its transparency mask. The map is read by data/icons/make-icons.py,
which writes the same pixels as a PNG, so that there is no second copy.

drawing: the program's icon as Explorer, the Start menu and Apps & Features
show it, rendered from the desktop icon's drawing by rsvg-convert as the
Linux icons are: 16, 24, 32, 48 and 256 pixels, 32 bits per pixel with
alpha (and the mask older Windows versions draw with).
"""
import importlib.util
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_ICONS = os.path.join(HERE, "..", "..", "..", "data", "icons", "make-icons.py")
DRAWING_SIZES = (16, 24, 32, 48, 256)


def load_reader():
    found = importlib.util.spec_from_file_location("make_icons", MAKE_ICONS)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.read_pixel_map


def ico_file(images):
    """The .ico of (width, height, colour count, bits per pixel, image
    bytes) records: the directory, then the images in order."""
    out = struct.pack("<HHH", 0, 1, len(images))  # reserved, type icon, count
    offset = 6 + 16 * len(images)
    for width, height, colours, bits, image in images:
        # A width or height of 256 is written as 0.
        out += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, 1, bits, len(image), offset)
        offset += len(image)
    return out + b"".join(image[4] for image in images)


def mask_rows(size, transparent):
    """The AND mask: 1 bit per pixel, 1 = transparent, rows bottom-up, each
    padded to 32 bits."""
    stride = (size + 31) // 32 * 4
    mask = b""
    for y in reversed(range(size)):
        line = bytearray(stride)
        for x in range(size):
            if transparent(x, y):
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
    return mask


def pixel_map_image(palette, rows):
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
    mask = mask_rows(size, lambda x, y: rows[y][x] == ".")
    # The palette as RGBQUAD (blue, green, red, 0); the map holds 0x00BBGGRR.
    quads = b"".join(struct.pack("<BBBB", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 0) for c in palette)
    # BITMAPINFOHEADER: the height counts the colour bitmap and the mask.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    return (size, size, 16, 4, header + quads + xor + mask)


def read_rgba_png(path):
    """(size, rows of (r, g, b, a)) of the square 8-bit RGBA, non-interlaced
    PNG that rsvg-convert writes."""
    data = open(path, "rb").read()
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data[pos + 8:pos + 8 + length])
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if width != height or depth != 8 or colour != 6 or interlace:
        sys.exit(f"make_ico: {path} is not a square 8-bit RGBA PNG")
    raw, stride, rows = zlib.decompress(idat), width * 4, []
    previous = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = line
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
    return width, rows


def drawing_image(size, rows):
    # The colour bitmap: BGRA, rows bottom-up (a row of 32-bit pixels needs
    # no padding); the mask marks the pixels that are fully transparent.
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask = mask_rows(size, lambda x, y: rows[y][x][3] == 0)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return (size, size, 0, 32, header + xor + mask)


def drawing_images(rsvg_convert, svg):
    images = []
    with tempfile.TemporaryDirectory() as work:
        for size in DRAWING_SIZES:
            png = os.path.join(work, f"{size}.png")
            subprocess.run([rsvg_convert, f"--width={size}", f"--height={size}", f"--output={png}", svg], check=True)
            got, rows = read_rgba_png(png)
            if got != size:
                sys.exit(f"make_ico: rsvg-convert made {got} pixels for {size}")
            images.append(drawing_image(size, rows))
    return images


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "pixel-map":
        images = [pixel_map_image(*load_reader()(sys.argv[2]))]
        out = sys.argv[3]
    elif len(sys.argv) == 5 and sys.argv[1] == "drawing":
        images = drawing_images(sys.argv[2], sys.argv[3])
        out = sys.argv[4]
    else:
        sys.exit(__doc__)
    with open(out, "wb") as f:
        f.write(ico_file(images))


if __name__ == "__main__":
    main()
