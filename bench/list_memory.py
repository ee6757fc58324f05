#!/usr/bin/env python3
"""Peak memory of slicewatcher-list over many drives with the largest GUID
partition table a header may claim: 32768 entries (a 4 MiB array), every one
used, each image named COPIES times on the command line. The listing writes
each drive as soon as it is read, so its peak should stay near that of one
drive whatever the number of copies. Prints the maximum resident set size
(/usr/bin/time -v) of the text, JSON and check listings, for one copy and
for COPIES, and the bytes each wrote.

usage: bench/list_memory.py [LIST_BIN] [COPIES]"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import uuid
import zlib

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
COPIES = int(sys.argv[2]) if len(sys.argv) > 2 else 32
ENTRIES = 32768
SECTOR = 512
DISK_SECTORS = 1 << 24  # 8 GiB, sparse
LINUX = uuid.UUID("0FC63DAF-8483-4772-8E79-3D69D8477DE4")


def header(current, backup, array_lba, array_crc):
    array_sectors = ENTRIES * 128 // SECTOR
    fields = struct.pack("<8sIIIIQQQQ16sQIII", b"EFI PART", 0x00010000, 92, 0, 0, current, backup,
                         2 + array_sectors, DISK_SECTORS - 2 - array_sectors, uuid.uuid4().bytes_le,
                         array_lba, ENTRIES, 128, array_crc)
    crc = zlib.crc32(fields)
    fields = fields[:16] + struct.pack("<I", crc) + fields[20:]
    return fields.ljust(SECTOR, b"\0")


def write_image(path):
    entries = b"".join(
        struct.pack("<16s16sQQQ72s", LINUX.bytes_le, uuid.uuid4().bytes_le, 100000 + 100 * i,
                    100000 + 100 * i + 150, 0, "partition".encode("utf-16-le"))
        for i in range(ENTRIES))
    array_crc = zlib.crc32(entries)
    array_sectors = len(entries) // SECTOR
    mbr = bytearray(SECTOR)
    mbr[446:462] = struct.pack("<B3sB3sII", 0, b"\0\2\0", 0xEE, b"\xff\xff\xff", 1,
                               min(DISK_SECTORS - 1, 0xFFFFFFFF))
    mbr[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.truncate(DISK_SECTORS * SECTOR)
        f.write(mbr)
        f.write(header(1, DISK_SECTORS - 1, 2, array_crc))
        f.write(entries)
        f.seek((DISK_SECTORS - 1 - array_sectors) * SECTOR)
        f.write(entries)
        f.write(header(DISK_SECTORS - 1, 1, DISK_SECTORS - 1 - array_sectors, array_crc))


def peak(args):
    run = subprocess.run(["/usr/bin/time", "-v", LIST, *args], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=600)
    kib = int(re.search(rb"Maximum resident set size \(kbytes\): (\d+)", run.stderr).group(1))
    return kib, len(run.stdout)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        image = os.path.join(tmp, "gpt32768.img")
        write_image(image)
        for form in ([], ["--json"], ["--check"]):
            for copies in (1, COPIES):
                kib, out = peak([*form, "--gpt", *([image] * copies)])
                print("%-8s %2d drives: peak %8.1f MiB, %10d bytes written"
                      % (" ".join(form) or "text", copies, kib / 1024, out))


if __name__ == "__main__":
    main()
