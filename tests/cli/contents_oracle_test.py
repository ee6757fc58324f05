#!/usr/bin/env python3
"""slicewatcher-list --contents against the system's own tools: partitions
holding file systems made by mkfs.ext4, mkfs.ext2, mkfs.vfat, mkfs.exfat,
mkntfs, mkfs.xfs, mkfs.btrfs, mkswap, cryptsetup luksFormat and xorriso
agree with `blkid -p -O OFFSET -S SIZE IMG` on type, usage, version, label
and UUID; the gaps agree with `sfdisk -F`; hostile layouts (a superblock
claiming more than its partition, a one-sector partition, a partition past
the disk's end, 4096-byte sectors) are probed only inside what the disk
holds (strace shows every read); on a loop device whose partitions the
kernel knows, a mounted partition and an active swap area are shown, and
are not once released.

Each file system is made in a file of its partition's size and copied into
the image (its holes left holes). A tool that is not installed, and the
loop device cases without root, are skipped (77), and fail when CI is set.
Usage: contents_oracle_test.py LIST_BIN"""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402
import unittest_main  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
MiB = 1 << 20
KEYS = ("type", "usage", "version", "label", "uuid")


def run(*args, check=True, stdin=None, env=None):
    return subprocess.run(list(args), input=stdin, capture_output=True, timeout=120, check=check, env=env)


def require(test, *tools):
    for tool in tools:
        if shutil.which(tool) is None:
            test.skipTest(tool + " is not installed")


def copy_into(image, offset, source):
    """The bytes of `source` written into `image` at `offset`, its holes skipped."""
    with open(source, "rb") as src, open(image, "r+b") as dst:
        size = os.fstat(src.fileno()).st_size
        at = 0
        while at < size:
            try:
                data = os.lseek(src.fileno(), at, os.SEEK_DATA)
            except OSError:
                break
            hole = os.lseek(src.fileno(), data, os.SEEK_HOLE)
            src.seek(data)
            dst.seek(offset + data)
            left = hole - data
            while left > 0:
                chunk = src.read(min(left, 4 * MiB))
                dst.write(chunk)
                left -= len(chunk)
            at = hole


def blank(path, size):
    with open(path, "wb") as f:
        f.truncate(size)


def partition_image(path, size, script):
    blank(path, size)
    run("sfdisk", "-q", "--no-reread", "--no-tell-kernel", path, stdin=script.encode())


def blkid(image, offset, size):
    """blkid's superblock view of the byte range, with LABEL exactly as it is
    (-o export escapes what is not ASCII), or None when it finds nothing."""
    done = run("blkid", "-p", "-o", "export", "-O", str(offset), "-S", str(size), image, check=False)
    if done.returncode == 2:
        return None
    # -o export escapes a space and the shell's other specials with a backslash.
    values = {key: re.sub(r"\\(.)", r"\1", value) for key, value in
              (line.split("=", 1) for line in done.stdout.decode().splitlines() if "=" in line)}
    if "TYPE" not in values:
        return None
    label = run("blkid", "-p", "-o", "value", "-s", "LABEL", "-O", str(offset), "-S", str(size), image,
                check=False).stdout.decode("utf-8").rstrip("\n")
    return {"type": values.get("TYPE"), "usage": values.get("USAGE"), "version": values.get("VERSION"),
            "label": label or None, "uuid": values.get("UUID")}


def listing(path, *flags):
    done = run(LIST, "--json", "--contents", *flags, path, check=False)
    return load_listing(done.stdout)["drives"][0]


def contents_of(part):
    c = part["contents"]
    return None if c is None else {k: c[k] for k in KEYS}


def sfdisk_free(path):
    """sfdisk -F's gaps as (first, end) with end exclusive."""
    gaps = []
    for line in run("sfdisk", "-F", path).stdout.decode().splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[0].isdigit() and fields[1].isdigit():
            gaps.append((int(fields[0]), int(fields[1]) + 1))
    return gaps


def traced_reads(path, *args):
    """Every byte range read from `path` by slicewatcher-list ARGS PATH, by
    pread or by lseek and read, as (offset, length) pairs."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as trace:
        run("strace", "-qq", "-f", "-o", trace.name, "-e", "trace=openat,close,lseek,read,pread64", LIST, *args,
            path, check=False)
        with open(trace.name, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    fds, position, reads = set(), {}, []
    name = re.escape(path)
    for line in lines:
        m = re.search(r'openat\(AT_FDCWD, "' + name + r'", [^)]*\)\s*=\s*(\d+)', line)
        if m:
            fds.add(int(m.group(1)))
            position[int(m.group(1))] = 0
            continue
        m = re.search(r"close\((\d+)\)", line)
        if m:
            fds.discard(int(m.group(1)))
            continue
        m = re.search(r"lseek\((\d+), (\d+), SEEK_SET\)\s*=\s*(\d+)", line)
        if m and int(m.group(1)) in fds:
            position[int(m.group(1))] = int(m.group(3))
            continue
        m = re.search(r"pread64\((\d+), .*, (\d+), (\d+)\)\s*=\s*(\d+)", line)
        if m and int(m.group(1)) in fds:
            reads.append((int(m.group(3)), int(m.group(2))))
            continue
        m = re.search(r"\bread\((\d+), .*, (\d+)\)\s*=\s*(\d+)", line)
        if m and int(m.group(1)) in fds:
            fd = int(m.group(1))
            reads.append((position[fd], int(m.group(2))))
            position[fd] += int(m.group(3))
    return reads


class Contents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def assert_agrees_with_blkid(self, image, drive, sector):
        for part in drive["partitions"]:
            with self.subTest(partition=part["index"]):
                offset, size = part["lbaStart"] * sector, part["sectorCount"] * sector
                self.assertEqual(contents_of(part), blkid(image, offset, size), part["details"])
                self.assertNotIn("contentsError", part)

    # Each maker fills a file of the given size: (name, size in MiB, tools, command).
    MAKERS = [
        ("ext4", 16, ("mkfs.ext4",), lambda f: run("mkfs.ext4", "-q", "-F", "-L", "wurzel-ä", f)),
        ("ext2", 8, ("mkfs.ext2",), lambda f: run("mkfs.ext2", "-q", "-F", "-L", "boot", f)),
        ("vfat", 8, ("mkfs.vfat",), lambda f: run("mkfs.vfat", "-n", "EFI", f)),
        ("exfat", 8, ("mkfs.exfat",), lambda f: run("mkfs.exfat", "-L", "stick", f)),
        ("ntfs", 8, ("mkntfs",), lambda f: run("mkntfs", "-q", "-F", "-f", "-L", "Windows", f)),
        ("xfs", 300, ("mkfs.xfs",), lambda f: run("mkfs.xfs", "-q", "-L", "data", f)),
        ("btrfs", 128, ("mkfs.btrfs",), lambda f: run("mkfs.btrfs", "-q", "-L", "pool", f)),
        ("swap", 8, ("mkswap",), lambda f: run("mkswap", "-L", "swap", f)),
        ("luks", 24, ("cryptsetup",),
         lambda f: run("cryptsetup", "luksFormat", "--batch-mode", "--type", "luks2", "--pbkdf", "pbkdf2",
                       "--pbkdf-force-iterations", "1000", "--key-file", "-", f, stdin=b"secret")),
        ("iso", 4, ("xorriso",), None),
        ("empty", 4, (), lambda f: None),
    ]

    def make(self, name, size, command):
        f = self.path(name + ".fs")
        blank(f, size * MiB)
        if name == "iso":
            source = self.path("iso-tree")
            os.makedirs(source, exist_ok=True)
            with open(os.path.join(source, "readme.txt"), "w") as t:
                t.write("slicewatcher\n")
            os.unlink(f)
            run("xorriso", "-as", "mkisofs", "-quiet", "-V", "DISC", "-o", f, source)
        else:
            command(f)
        return f

    def test_file_systems_made_by_the_tools_agree_with_blkid(self):
        require(self, "sfdisk", "blkid")
        made = []
        for name, size, tools, command in self.MAKERS:
            if all(shutil.which(t) for t in tools):
                made.append((name, size, self.make(name, size, command)))
        self.assertGreaterEqual(len(made), 3)
        print("file systems made:", " ".join(name for name, _, _ in made))
        # A GPT of one partition per file system, 1 MiB apart, so that every
        # gap but the last is under 1 MiB; then one gap of 3 MiB before the last.
        script, start = "label: gpt\n", 2048
        for k, (name, size, _) in enumerate(made):
            if k == len(made) - 1:
                start += 3 * 2048
            script += "start=%d, size=%d\n" % (start, size * 2048)
            start += size * 2048 + 2048
        image = self.path("gpt.img")
        partition_image(image, (start + 4096) * 512, script)
        drive = listing(image, "--gpt")
        self.assertEqual(drive["table"], "gpt")
        for (name, _, f), part in zip(made, drive["partitions"]):
            copy_into(image, part["lbaStart"] * 512, f)
        drive = listing(image, "--gpt")
        self.assert_agrees_with_blkid(image, drive, 512)
        found = {p["contents"]["type"] for p in drive["partitions"] if p["contents"]}
        self.assertTrue({"ext4", "vfat", "swap"} <= found, found)
        self.assertEqual([(g["lbaStart"], g["lbaEnd"]) for g in drive["free"]], sfdisk_free(image))
        self.assertTrue(drive["free"])
        # The text says the same: the label as the tool wrote it.
        text = run(LIST, "--gpt", "--contents", image).stdout.decode()
        self.assertIn("Contents: ext4 1.0 / Label: wurzel-ä\nUUID: ", text)
        self.assertIn("Contents: none found\n", text)
        self.assertIn("\nUnallocated space\nLBA_START: ", text)

    def test_an_mbr_partition_of_type_83_holding_swap_and_a_logical_ext4(self):
        require(self, "sfdisk", "blkid", "mkswap", "mkfs.ext4")
        image = self.path("mbr.img")
        partition_image(image, 64 * MiB, "label: dos\nstart=2048, size=16384, type=83\n"
                        "start=22528, size=8192, type=7\nstart=34816, type=5\nstart=36864, size=16384, type=83\n")
        swap, ext4 = self.make("swap83", 8, self.MAKERS[7][3]), self.make("logical", 8, self.MAKERS[0][3])
        copy_into(image, 2048 * 512, swap)
        copy_into(image, 36864 * 512, ext4)
        drive = listing(image)
        self.assert_agrees_with_blkid(image, drive, 512)
        self.assertEqual(drive["partitions"][0]["contents"]["type"], "swap")
        self.assertEqual(drive["partitions"][2]["contents"]["type"], "ext4")
        self.assertEqual([(g["lbaStart"], g["lbaEnd"]) for g in drive["free"] if g["lbaEnd"] <= 34816],
                         [g for g in sfdisk_free(image) if g[1] <= 34816])
        # Inside the extended partition sfdisk keeps a MiB after each logical
        # partition for the next one's EBR; the gap there starts earlier.
        inside = [(g["lbaStart"], g["lbaEnd"]) for g in drive["free"] if g["lbaStart"] >= 34816]
        self.assertEqual(inside, [(s - 2048, e) for s, e in sfdisk_free(image) if s >= 34816])
        # With the containers listed, the extended one has no contents.
        containers = listing(image, "--containers")
        extended = [p for p in containers["partitions"] if p["type"] == 5]
        self.assertTrue(extended)
        self.assertTrue(all(p["contents"] is None and "contentsError" not in p for p in extended))

    def test_a_type_that_contradicts_the_contents_is_a_warning(self):
        # Each row: the partition's type in sfdisk's words for a GPT and for
        # an MBR, what it holds, and whether the two contradict each other.
        require(self, "sfdisk", "blkid", "mkswap", "mkfs.ext4", "mkfs.vfat")
        rows = [
            ("EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "7", "ext4", True),   # Microsoft basic data
            ("EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "c", "vfat", False),
            ("C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "ef", "ext4", True),  # EFI system
            ("C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "ef", "vfat", False),
            ("0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "82", "ext4", True),  # swap
            ("0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "82", "swap", False),
        ]
        makers = {name: command for name, _, _, command in self.MAKERS}
        made = {name: self.make("mismatch-" + name, 8, makers[name]) for name in ("ext4", "vfat", "swap")}
        for label, table in (("gpt", 0), ("dos", 1)):
            with self.subTest(table=label):
                # Three primaries and logicals after them on an MBR, in row order.
                script = "label: %s\n" % label
                start = 2048
                for k, row in enumerate(rows):
                    if label == "dos" and k == 3:
                        script += "start=%d, type=5\n" % start
                        start += 2048
                    script += "start=%d, size=%d, type=%s\n" % (start, 8 * 2048, row[table])
                    start += 9 * 2048
                image = self.path("mismatch-%s.img" % label)
                partition_image(image, (start + 4096) * 512, script)
                view = ["--gpt"] if label == "gpt" else []
                drive = listing(image, *view)
                parts = [p for p in drive["partitions"] if p["type"] != 5]
                self.assertEqual(len(parts), len(rows))
                for part, row in zip(parts, rows):
                    copy_into(image, part["lbaStart"] * 512, made[row[2]])
                drive = listing(image, *view)
                parts = [p for p in drive["partitions"] if p["type"] != 5]
                told = sorted(f["partition"] for f in drive["findings"] if f["code"] == "type-contents-mismatch")
                self.assertEqual(told, [drive["partitions"].index(p) for p, row in zip(parts, rows) if row[3]],
                                 drive["findings"])
                done = run(LIST, "--check", "--contents", *view, image, check=False)
                self.assertEqual(done.returncode, 8, done.stdout)
                self.assertIn("warning type-contents-mismatch: partition 1 (LBA 2048..18431) is of type ",
                              done.stdout.decode())
                # Without --contents nothing is probed, and nothing is told.
                plain = run(LIST, "--check", *view, image, check=False)
                self.assertNotIn(b"type-contents-mismatch", plain.stdout)

    def assert_reads_inside(self, image, flags, allowed, disk_bytes):
        """Every read of the contents listing lies in one of the allowed byte
        ranges (the partitions) or is one the listing makes without
        --contents, and none reaches past the disk's end."""
        require(self, "strace")
        plain = set(traced_reads(image, *flags))
        probed = [r for r in traced_reads(image, "--contents", *flags) if r not in plain]
        self.assertTrue(probed, "strace saw no read of the probe")
        for offset, length in probed:
            self.assertTrue(any(a <= offset and offset + length <= b for a, b in allowed),
                            "read of %d bytes at %d is outside every partition" % (length, offset))
            self.assertLessEqual(offset + length, disk_bytes)

    def test_hostile_layouts_are_probed_only_where_the_disk_holds_them(self):
        require(self, "sfdisk", "blkid", "mkfs.ext4")
        big = self.path("claims-64m.fs")
        blank(big, 64 * MiB)
        run("mkfs.ext4", "-q", "-F", "-L", "toolarge", big)
        small = self.path("small.fs")
        blank(small, 8 * MiB)
        run("mkfs.ext4", "-q", "-F", "-L", "pastend", small)
        # A superblock claiming 64 MiB in a partition of 8; a partition of
        # one sector; one that runs 32 MiB past the end of a 24 MiB disk.
        image = self.path("hostile.img")
        partition_image(image, 64 * MiB, "label: dos\nstart=2048, size=16384, type=83\nstart=18432, size=1, type=83\n"
                        "start=20480, size=65536, type=83\n")
        os.truncate(image, 24 * MiB)
        with open(big, "rb") as f:
            head = f.read(8 * MiB)
        with open(image, "r+b") as f:
            f.seek(2048 * 512)
            f.write(head)
        with open(small, "rb") as f:
            tail = f.read(24 * MiB - 20480 * 512)
        with open(image, "r+b") as f:
            f.seek(20480 * 512)
            f.write(tail)
        drive = listing(image)
        parts = drive["partitions"]
        self.assertEqual(contents_of(parts[0]), blkid(image, 2048 * 512, 16384 * 512))
        self.assertIsNone(parts[1]["contents"])
        # Past the end only what the disk holds is probed: blkid on the rest.
        self.assertEqual(contents_of(parts[2]), blkid(image, 20480 * 512, 24 * MiB - 20480 * 512))
        self.assertEqual(parts[2]["contents"]["label"], "pastend")
        allowed = [(p["lbaStart"] * 512, p["lbaEnd"] * 512) for p in parts]
        self.assert_reads_inside(image, [], allowed, 24 * MiB)

    def test_two_file_systems_in_one_partition_are_ambiguous_as_blkid_says(self):
        require(self, "sfdisk", "blkid", "mkfs.ext4", "mkfs.vfat")
        # A FAT boot sector written over the first sector of an ext4, whose
        # superblock is at byte 1024: both are whole.
        ext4, vfat = self.path("both.fs"), self.path("boot.fs")
        blank(ext4, 8 * MiB)
        blank(vfat, 8 * MiB)
        run("mkfs.ext4", "-q", "-F", ext4)
        run("mkfs.vfat", vfat)
        with open(vfat, "rb") as f:
            boot = f.read(512)
        image = self.path("ambiguous.img")
        partition_image(image, 16 * MiB, "label: dos\nstart=2048, size=16384, type=83\n")
        copy_into(image, MiB, ext4)
        with open(image, "r+b") as f:
            f.seek(MiB)
            f.write(boot)
        said = run("blkid", "-p", "-O", str(MiB), "-S", str(8 * MiB), image, check=False)
        self.assertIn("ambivalent", said.stderr.decode())
        part = listing(image)["partitions"][0]
        self.assertIsNone(part["contents"])
        self.assertEqual(sorted(part["contentsAmbiguous"]), ["ext4", "vfat"])
        text = run(LIST, "--contents", image).stdout.decode()
        self.assertRegex(text, r"\nContents: ambiguous \((vfat, ext4|ext4, vfat)\)\n")

    def test_a_fat_label_in_code_page_437_is_shown_as_windows_shows_it(self):
        require(self, "sfdisk", "blkid", "mkfs.vfat")
        # mkfs.vfat takes no bytes past ASCII here: the label it wrote in the
        # boot sector and in the root directory is patched in both places.
        raw = b"M\x9aNCHEN \x8e\x9e\xe1"
        fs = self.path("cp437.fs")
        blank(fs, 8 * MiB)
        run("mkfs.vfat", "-n", "SLICEWATCH", fs)
        with open(fs, "r+b") as f:
            data = bytearray(f.read(MiB))
            places = [m.start() for m in re.finditer(re.escape(b"SLICEWATCH "), data)]
            self.assertEqual(len(places), 2, "the label in the boot sector and the root directory")
            for at in places:
                data[at:at + 11] = raw
            f.seek(0)
            f.write(data)
        image = self.path("cp437.img")
        partition_image(image, 16 * MiB, "label: dos\nstart=2048, size=16384, type=c\n")
        copy_into(image, MiB, fs)
        said = run("blkid", "-p", "-o", "value", "-s", "LABEL", "-O", str(MiB), image).stdout
        self.assertEqual(said.rstrip(b"\n"), raw, "libblkid hands the raw bytes over")
        label = raw.decode("cp437")
        self.assertEqual(listing(image)["partitions"][0]["contents"]["label"], label)
        text = run(LIST, "--contents", image).stdout.decode("utf-8")
        self.assertIn("Contents: vfat FAT12 / Label: %s\n" % label, text)

    def test_4096_byte_sectors_count_offsets_in_their_own_unit(self):
        require(self, "blkid", "mkfs.vfat")
        fs = self.path("v4k.fs")
        blank(fs, 8 * MiB)
        run("mkfs.vfat", "-S", "4096", "-n", "BIGSECT", fs)
        # An MBR written for 4096-byte sectors: one partition at sector 256
        # (1 MiB) of 2048 sectors (8 MiB), on a 16 MiB disk.
        image = self.path("4k.img")
        blank(image, 16 * MiB)
        mbr = bytearray(4096)
        entry = bytes([0, 0, 0, 0, 0x0C, 0, 0, 0]) + (256).to_bytes(4, "little") + (2048).to_bytes(4, "little")
        mbr[446:462] = entry
        mbr[510:512] = b"\x55\xaa"
        with open(image, "r+b") as f:
            f.write(mbr)
        copy_into(image, 256 * 4096, fs)
        drive = listing(image, "--sector-size", "4096")
        self.assertEqual(drive["sectorSize"], 4096)
        part = drive["partitions"][0]
        self.assertEqual(contents_of(part), blkid(image, MiB, 8 * MiB))
        self.assertEqual(part["contents"]["label"], "BIGSECT")
        self.assertEqual(drive["free"], [{"lbaStart": 2304, "lbaEnd": 4096, "sectorCount": 1792}])
        self.assert_reads_inside(image, ["--sector-size", "4096"], [(MiB, 9 * MiB)], 16 * MiB)


@contextlib.contextmanager
def loop_device(image):
    device = run("losetup", "--find", "--show", image).stdout.decode().strip()
    try:
        yield device
    finally:
        run("partx", "-d", device, check=False)
        run("losetup", "--detach", device, check=False)


class MountedOnALoopDevice(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to attach loop devices, mount and swapon")
        if not os.path.exists("/dev/loop-control"):
            self.skipTest("no loop devices in this kernel")
        require(self, "losetup", "partx", "sfdisk", "mkfs.ext4", "mkswap", "mount", "umount", "swapon", "swapoff")
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def test_a_mounted_partition_and_active_swap_are_shown_while_they_are(self):
        image = os.path.join(self.tmp.name, "loop.img")
        partition_image(image, 48 * MiB, "label: gpt\nstart=2048, size=16384\nstart=20480, size=16384\n"
                        "start=38912, size=8192\n")
        mountpoint = os.path.join(self.tmp.name, "mnt")
        os.mkdir(mountpoint)
        with loop_device(image) as dev:
            run("partx", "-a", dev)
            run("mkfs.ext4", "-q", "-L", "loopfs", dev + "p1")
            run("mkswap", "-L", "loopswap", dev + "p2")
            pv = shutil.which("pvcreate") and run("pvcreate", "-qq", "-y", dev + "p3", check=False).returncode == 0
            run("mount", dev + "p1", mountpoint)
            try:
                swapped = run("swapon", dev + "p2", check=False)
                try:
                    drive = listing(dev, "--gpt")
                    parts = drive["partitions"]
                    self.assertEqual(parts[0]["contents"]["mounts"], [mountpoint])
                    self.assertEqual(parts[0]["contents"]["label"], "loopfs")
                    if pv:
                        self.assertEqual(parts[2]["contents"]["type"], "LVM2_member")
                        self.assertEqual(parts[2]["contents"]["usage"], "raid")
                    text = run(LIST, "--gpt", "--contents", dev).stdout.decode()
                    self.assertIn("Contents: ext4 1.0 / Label: loopfs\nUUID: ", text)
                    self.assertIn("\nMounted on: " + mountpoint + "\n", text)
                    if swapped.returncode == 0:
                        self.assertEqual(parts[1]["contents"]["mounts"], ["[SWAP]"])
                        self.assertIn("Contents: swap 1 / Label: loopswap\n", text)
                    # The image file under the loop device has no mount points of its own.
                    self.assertEqual(listing(image, "--gpt")["partitions"][0]["contents"]["mounts"], [])
                    # The same partitions probed through their own devices.
                    for k, part in enumerate(parts):
                        with self.subTest(partition=k + 1):
                            self.assertEqual(contents_of(part), blkid(dev, part["lbaStart"] * 512,
                                                                     part["sectorCount"] * 512))
                finally:
                    if swapped.returncode == 0:
                        run("swapoff", dev + "p2")
            finally:
                run("umount", mountpoint)
            drive = listing(dev, "--gpt")
            self.assertEqual(drive["partitions"][0]["contents"]["mounts"], [])
            self.assertEqual(drive["partitions"][1]["contents"]["mounts"], [])
            if pv:
                run("pvremove", "-qq", "-y", dev + "p3", check=False)
            if swapped.returncode != 0:
                self.skipTest("the kernel refused swapon on a loop partition: " + swapped.stderr.decode().strip())

    def test_mounts_matched_by_source_and_by_start_whatever_the_contents(self):
        """btrfs is named in mountinfo by an anonymous device number, its
        source naming the partition; a partition that the kernel cut at the
        disk's end is matched by its start; a mounted partition whose contents
        are ambiguous still lists its mount in JSON, beside contentsState."""
        require(self, "mkfs.btrfs", "mkfs.vfat", "addpart")
        # 128 MiB of btrfs, 16 MiB of ext4 with a FAT boot sector over its
        # first sector, and 32 MiB that the 8 MiB left of the disk cut.
        image = os.path.join(self.tmp.name, "mounts.img")
        partition_image(image, 362496 * 512, "label: dos\nstart=2048, size=262144, type=83\n"
                        "start=264192, size=32768, type=83\nstart=296960, size=65536, type=83\n")
        os.truncate(image, 313344 * 512)
        boot = os.path.join(self.tmp.name, "boot.fs")
        blank(boot, 8 * MiB)
        run("mkfs.vfat", boot)
        with open(boot, "rb") as f:
            fat_boot_sector = f.read(512)
        points = [os.path.join(self.tmp.name, "m%d" % k) for k in (1, 2, 3)]
        for point in points:
            os.mkdir(point)
        with loop_device(image) as dev:
            # The kernel cuts a partition past the end when it reads the
            # table; partx refuses one, so the cut one is added as Linux has it.
            run("partx", "-a", "--nr", "1:2", dev)
            run("addpart", dev, "3", "296960", "16384")
            run("mkfs.btrfs", "-q", "-f", "-L", "pool", dev + "p1")
            run("mkfs.ext4", "-q", "-L", "both", dev + "p2")
            with open(dev + "p2", "r+b") as f:
                f.write(fat_boot_sector)
            run("mkfs.ext4", "-q", "-L", "cut", dev + "p3")
            mounted = []
            try:
                for k, point in enumerate(points):
                    run("mount", "-t", "btrfs" if k == 0 else "ext4", "%sp%d" % (dev, k + 1), point)
                    mounted.append(point)
                parts = listing(dev)["partitions"]
                self.assertEqual([p["contentsState"] for p in parts], ["found", "ambiguous", "found"])
                self.assertEqual([p["mounts"] for p in parts], [[points[0]], [points[1]], [points[2]]])
                self.assertEqual(parts[0]["contents"]["type"], "btrfs")
                self.assertEqual(parts[0]["contents"]["mounts"], [points[0]])
                self.assertIsNone(parts[1]["contents"])
                self.assertEqual(parts[2]["contents"]["mounts"], [points[2]])
                text = run(LIST, "--contents", dev).stdout.decode()
                self.assertIn("Contents: btrfs / Label: pool\nUUID: ", text)
                self.assertIn("\nMounted on: %s\n" % points[0], text)
                self.assertRegex(text, r"Contents: ambiguous \([a-z0-9, ]+\)\nMounted on: %s\n" % re.escape(points[1]))
                self.assertIn("\nMounted on: %s\n" % points[2], text)
            finally:
                for point in mounted:
                    run("umount", point)
            self.assertEqual([p["mounts"] for p in listing(dev)["partitions"]], [[], [], []])


if __name__ == "__main__":
    unittest_main.main()
