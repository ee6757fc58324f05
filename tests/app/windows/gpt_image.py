#!/usr/bin/env python3
"""Writes a small GPT disk image with one partition of the given name, for
the window tests that read a partition's details back.

    gpt_image.py OUT.img NAME

The disk is 64 MiB (a sparse file); the partition, of type "Linux
filesystem", runs from 1 MiB to 63 MiB. Headers and entry array follow the
UEFI specification: a protective MBR, the primary header at LBA 1 with its
128 entries from LBA 2, the backup array and header at the disk's end.
"""
import struct
import sys
import uuid
import zlib

SECTOR = 512
SECTORS = 64 * 2048
ENTRIES = 128
ENTRY_SIZE = 128
ARRAY_SECTORS = ENTRIES * ENTRY_SIZE // SECTOR
LINUX_FILESYSTEM = uuid.UUID("0FC63DAF-8483-4772-8E79-3D69D8477DE4")


def header(current, backup, array_lba, array_crc):
    fields = struct.pack("<8sIIIIQQQQ16sQIII", b"EFI PART", 0x00010000, 92, 0, 0, current, backup,
                         34, SECTORS - 34, uuid.UUID("8F3A2B1C-4D5E-4F60-9A7B-8C9D0E1F2A3B").bytes_le,
                         array_lba, ENTRIES, ENTRY_SIZE, array_crc)
    crc = zlib.crc32(fields)
    fields = fields[:16] + struct.pack("<I", crc) + fields[20:]
    return fields.ljust(SECTOR, b"\0")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, name = sys.argv[1], sys.argv[2]
    entry = struct.pack("<16s16sQQQ72s", LINUX_FILESYSTEM.bytes_le,
                        uuid.UUID("5C0E1D5A-6B2F-4C83-9D4E-1F7A8B3C2D64").bytes_le, 2048, SECTORS - 2048 - 1, 0,
                        name.encode("utf-16-le").ljust(72, b"\0")[:72])
    array = entry.ljust(ENTRIES * ENTRY_SIZE, b"\0")
    array_crc = zlib.crc32(array)
    mbr = bytearray(SECTOR)
    mbr[446:462] = struct.pack("<B3sB3sII", 0, b"\x00\x02\x00", 0xEE, b"\xff\xff\xff", 1, SECTORS - 1)
    mbr[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.write(mbr)
        f.write(header(1, SECTORS - 1, 2, array_crc))
        f.write(array)
        f.seek((SECTORS - 1 - ARRAY_SECTORS) * SECTOR)
        f.write(array)
        f.write(header(SECTORS - 1, 1, SECTORS - 1 - ARRAY_SECTORS, array_crc))


if __name__ == "__main__":
    main()
