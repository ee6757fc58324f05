#!/usr/bin/env python3
"""The partition bar as a window screenshot shows it, for comparing the
window on Wine with the window on Linux.

    bar_pixels.py image OUT.img       writes the test disk image
    bar_pixels.py runs SHOT.png       prints the bar's colour runs
    bar_pixels.py same A.png B.png    exit 0 when both bars show the same
                                      segments in the same colours, in
                                      the same order and (within 2 % of
                                      the bar) the same widths, and both
                                      legends hold the same swatch colours
    bar_pixels.py contents SHOT.png   exit 0 when the bar shows, in this
                                      order, a light grey segment, a white
                                      one and a green one (the contents
                                      view of an EFI system partition, a
                                      gap and a Linux partition)

The PNG reader takes what both backends write: 8-bit RGB or RGBA, not
interlaced.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from png_pixels import read_png_rgb  # noqa: E402

# The test disk: 1 GiB, four primary partitions of legend types whose
# colours the legend table gives (0x00BBGGRR there, RGB here).
SECTORS = 2 * 1024 * 1024
PARTITIONS = [  # type, first sector, sector count
    (0x07, 2048, 600000),
    (0x83, 602048, 500000),
    (0x0B, 1102048, 300000),
    (0x82, 1402048, 400000),
]
EXPECTED = [(200, 0, 20), (20, 200, 0), (10, 100, 0), (101, 12, 130), (255, 255, 255)]
# Every legend swatch colour but white, which is the background too.
LEGEND = {(100, 10, 0), (255, 0, 128), (0, 110, 110), (200, 0, 20), (10, 100, 0), (20, 200, 0),
          (10, 0, 100), (101, 12, 130), (90, 127, 30), (0, 0, 255)}


def write_image(path):
    mbr = bytearray(512)
    for slot, (kind, start, count) in enumerate(PARTITIONS):
        entry = struct.pack("<B3sB3sII", 0, b"\xfe\xff\xff", kind, b"\xfe\xff\xff", start, count)
        mbr[446 + 16 * slot:446 + 16 * (slot + 1)] = entry
    mbr[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.write(mbr)
        f.truncate(SECTORS * 512)



def read_png(path):
    try:
        return read_png_rgb(path)[2]
    except ValueError as error:
        sys.exit(str(error))


def bar_runs(rows):
    """The colour runs of the bar's middle row, from the first NTFS pixel to
    the end of the white free space."""
    # The bar's first row is the first with a long NTFS run (the caption's
    # icon has a few pixels of that colour too).
    wide = [EXPECTED[0]] * 20

    def starts(row):
        return next((x for x in range(len(row) - 20) if row[x:x + 20] == wide), None)

    top = next((y for y, row in enumerate(rows) if starts(row) is not None), None)
    if top is None or top + 10 >= len(rows):
        return []
    row = rows[top + 10]
    x = starts(row)
    if x is None:
        return []
    runs = []
    while x < len(row):
        colour, end = row[x], x
        while end < len(row) and row[end] == colour:
            end += 1
        if colour not in EXPECTED:
            break  # the bar's frame
        runs.append((colour, end - x))
        x = end
    return runs


GREY, WHITE, GREEN = (192, 192, 192), (255, 255, 255), (20, 200, 0)


def contents_runs(rows):
    """The colour runs of the bar's row 10 pixels below the first row with
    a long light grey run, from its first grey pixel to the first pixel of
    none of the three colours (the bar's frame)."""
    wide = [GREY] * 20
    for y, row in enumerate(rows[:-10]):
        x = next((x for x in range(len(row) - 20) if row[x] == GREY and row[x:x + 20] == wide), None)
        if x is None:
            continue
        row, runs = rows[y + 10], []
        while x < len(row) and row[x] in (GREY, WHITE, GREEN):
            end = x
            while end < len(row) and row[end] == row[x]:
                end += 1
            runs.append((row[x], end - x))
            x = end
        return runs
    return []


def legend_colours(rows):
    return {c for row in rows for c in row} & LEGEND


def main():
    if sys.argv[1:2] == ["image"] and len(sys.argv) == 3:
        write_image(sys.argv[2])
    elif sys.argv[1:2] == ["runs"] and len(sys.argv) == 3:
        for colour, width in bar_runs(read_png(sys.argv[2])):
            print("%02X%02X%02X %d" % (colour + (width,)))
    elif sys.argv[1:2] == ["same"] and len(sys.argv) == 4:
        a, b = read_png(sys.argv[2]), read_png(sys.argv[3])
        runs_a, runs_b = bar_runs(a), bar_runs(b)
        print("bar A:", runs_a)
        print("bar B:", runs_b)
        if [c for c, _ in runs_a] != EXPECTED or [c for c, _ in runs_b] != EXPECTED:
            sys.exit("the bars do not show the test disk's segments in order")
        total_a, total_b = sum(w for _, w in runs_a), sum(w for _, w in runs_b)
        for (colour, wa), (_, wb) in zip(runs_a, runs_b):
            if abs(wa / total_a - wb / total_b) > 0.02:
                sys.exit(f"segment {colour}: {wa}/{total_a} against {wb}/{total_b}")
        if legend_colours(a) != LEGEND or legend_colours(b) != LEGEND:
            sys.exit(f"legend colours: {sorted(legend_colours(a))} against {sorted(legend_colours(b))}")
    elif sys.argv[1:2] == ["contents"] and len(sys.argv) == 3:
        runs = contents_runs(read_png(sys.argv[2]))
        print("bar:", runs)
        if [c for c, _ in runs[:3]] != [GREY, WHITE, GREEN]:
            sys.exit("the bar does not show a light grey, a white and a green segment in order")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
