#!/usr/bin/env python3
"""slicewatcher-list --check --format prometheus against its own JSON check
and against promtool: images sfdisk writes (sound, a grown GPT whose backup
is misplaced, a partition past the end), a file that is missing, and a loop
device, which alone has the kernel's view. Every series carries drive and id,
the counts and findings are those of --check --json, the exit status is the
check's, and promtool check metrics finds nothing wrong.

promtool comes with Debian's prometheus package, the loop device needs root
and losetup; the case skips (77) where either is missing, and fails instead
when CI is set.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402

LIST = None
GUID = "3B5C1E2A-9F1D-4C6B-8E7A-112233445566"
SAMPLE = re.compile(r'^([a-z_]+)\{((?:[a-z]+="(?:[^"\\]|\\.)*",?)*)\} (\S+)$')
LABEL = re.compile(r'([a-z]+)="((?:[^"\\]|\\.)*)"')


def run(*args, stdin=None):
    done = subprocess.run(list(args), input=stdin, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("%s: %s%s" % (" ".join(args), done.stdout, done.stderr))
    return done.stdout


def samples(text):
    """(name, labels, value) of every sample; HELP and TYPE lines checked."""
    out, typed = [], set()
    for line in text.splitlines():
        if line.startswith("# TYPE "):
            typed.add(line.split()[2])
            continue
        if line.startswith("# HELP "):
            continue
        m = SAMPLE.match(line)
        assert m, "not a sample without a timestamp: %r" % line
        assert m.group(1) in typed, "a sample before its TYPE: %r" % line
        out.append((m.group(1), dict(LABEL.findall(m.group(2))), float(m.group(3))))
    return out


def missing_prerequisite():
    if shutil.which("promtool") is None:
        return "promtool is not installed (Debian package prometheus)"
    if os.geteuid() != 0 or not os.path.exists("/dev/loop-control") or shutil.which("losetup") is None:
        return "needs root, loop devices and losetup"
    return None


class Prometheus(unittest.TestCase):
    def test_the_exposition_says_what_the_json_check_says(self):
        with tempfile.TemporaryDirectory() as tmp:
            p = lambda name: os.path.join(tmp, name)
            for name in ("sound.img", "grown.img", "cut.img", "loop.img"):
                with open(p(name), "wb") as f:
                    f.truncate(8 << 20)
            run("sfdisk", "-q", p("sound.img"), stdin="label: dos\nlabel-id: 0x11223344\nstart=2048, size=4096\n")
            run("sfdisk", "-q", p("grown.img"), stdin="label: gpt\nlabel-id: %s\nstart=2048, size=4096\n" % GUID)
            with open(p("grown.img"), "r+b") as f:
                f.truncate(16 << 20)
            run("sfdisk", "-q", p("cut.img"), stdin="label: dos\nstart=2048, size=12288\n")
            with open(p("cut.img"), "r+b") as f:
                f.truncate(4 << 20)
            run("sfdisk", "-q", p("loop.img"), stdin="label: dos\nlabel-id: 0x0badcafe\nstart=2048, size=4096\n")
            device = run("losetup", "--find", "--show", "--read-only", p("loop.img")).strip()
            try:
                paths = [p("sound.img"), p("grown.img"), p("cut.img"), p("missing.img"), device]
                prom = subprocess.run([LIST, "--check", "--format", "prometheus", "--contents", *paths],
                                      capture_output=True, text=True, timeout=60)
                check = subprocess.run([LIST, "--check", "--json", "--contents", *paths],
                                       capture_output=True, text=True, timeout=60)
                usage = subprocess.run([LIST, "--json", "--format", "prometheus", *paths], capture_output=True,
                                       timeout=60)
            finally:
                subprocess.run(["losetup", "--detach", device], capture_output=True, timeout=60)
            self.assertEqual(usage.returncode, 2)
            self.assertEqual(prom.returncode, check.returncode)
            self.assertTrue(prom.returncode & 4 and prom.returncode & 1, prom.returncode)
            promtool = subprocess.run(["promtool", "check", "metrics"], input=prom.stdout, capture_output=True,
                                      text=True, timeout=60)
            self.assertEqual((promtool.returncode, promtool.stdout, promtool.stderr), (0, "", ""))

        got = samples(prom.stdout)
        for name, labels, _ in got:
            self.assertTrue(labels.get("drive") and labels.get("id"), (name, labels))
        drives = load_listing(check.stdout)["drives"]
        by_path = {d["path"]: d for d in drives}
        ids = {labels["drive"]: labels["id"] for _, labels, _ in got}
        self.assertEqual(ids[p("sound.img")], "11223344")
        self.assertEqual(ids[p("grown.img")].upper(), GUID)
        self.assertEqual(ids[p("missing.img")], p("missing.img"))

        def value(name, drive, **more):
            found = [v for n, l, v in got if n == name and l["drive"] == drive
                     and all(l.get(k) == str(w) for k, w in more.items())]
            self.assertLessEqual(len(found), 1, (name, drive, more))
            return found[0] if found else None

        for path, d in by_path.items():
            readable = d["error"] is None
            self.assertEqual(value("slicewatcher_drive_readable", path), 1 if readable else 0, path)
            self.assertIsNotNone(value("slicewatcher_check_duration_seconds", path))
            if not readable:
                self.assertIsNone(value("slicewatcher_partitions", path))
                continue
            self.assertEqual(value("slicewatcher_partitions", path), len(d["partitions"]), path)
            for severity in ("error", "warning", "note"):
                count = len([f for f in d["findings"] if f["severity"] == severity])
                self.assertEqual(value("slicewatcher_findings", path, severity=severity), count, (path, severity))
            series = sorted((l["code"], l["severity"], l["partition"]) for n, l, _ in got
                            if n == "slicewatcher_finding" and l["drive"] == path)
            wanted = sorted((f["code"], f["severity"], "" if f["partition"] is None else str(f["partition"]))
                            for f in d["findings"])
            self.assertEqual(series, wanted, path)
            free = sum(s["sectorCount"] for s in d["free"]) * d["sectorSize"]
            self.assertEqual(value("slicewatcher_unallocated_bytes", path), free, path)
        self.assertIsNotNone(value("slicewatcher_finding", p("grown.img"), code="gpt-backup-misplaced"))
        self.assertIsNotNone(value("slicewatcher_finding", p("cut.img"), code="past-end"))
        # Only the block device is compared with the kernel: it has not read
        # this table (a loop device is not scanned), yet uses no partition
        # the table lacks.
        self.assertIsNone(value("slicewatcher_kernel_agrees", p("sound.img")))
        kernel = [f for f in by_path[device]["findings"] if f["code"].startswith("kernel-")]
        self.assertEqual(value("slicewatcher_kernel_agrees", device), 0 if kernel else 1)


def main():
    global LIST
    LIST = sys.argv[1]
    why = missing_prerequisite()
    if why:
        print(("CI must run the Prometheus test: " if os.environ.get("CI") else "skipped: ") + why)
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])


if __name__ == "__main__":
    main()
