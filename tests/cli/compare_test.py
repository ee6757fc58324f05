#!/usr/bin/env python3
"""slicewatcher-list --compare: a table of saved listings and changes made to
the images with sfdisk and sgdisk, each kind of change once, with the exit
status each gives; a table copied to a disk of 4096-byte sectors and a
clone at another path, which compare equal; drives gone and new; and saved
files that are no listing, refused with status 2. Every saved listing and
every comparison in JSON is checked against its schema in docs/.

Needs sfdisk and sgdisk; skips (77) where either is missing, and fails
instead when CI is set.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from listing_schema import load_listing  # noqa: E402

import jsonschema  # noqa: E402

LIST = None
MiB = 1 << 20
CHANGED, NEW_ERROR = 16, 32

MBR = "label: dos\nlabel-id: 0x5eed0001\nstart=2048, size=4096, type=83\nstart=8192, size=4096, type=83\n"
GPT = ("label: gpt\nlabel-id: 3B5C1E2A-9F1D-4C6B-8E7A-112233445566\n"
       "start=2048, size=4096, name=boot\nstart=8192, size=4096, name=data\n")

with open(os.path.join(HERE, "..", "..", "docs", "slicewatcher-compare.schema.json"), encoding="utf-8") as f:
    _schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(_schema)
COMPARE_SCHEMA = jsonschema.Draft202012Validator(_schema)


def run(*args, stdin=None):
    done = subprocess.run(list(args), input=stdin, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("%s: %s%s" % (" ".join(args), done.stdout, done.stderr))


# Each layout is written once and copied: sfdisk waits a quarter of a
# second and syncs every file system on each run.
_layouts = {}


def image(path, script, mib=16):
    if script not in _layouts:
        made = os.path.join(_layout_dir.name, "%d.img" % len(_layouts))
        with open(made, "wb") as f:
            f.truncate(mib * MiB)
        run("sfdisk", "-q", made, stdin=script)
        _layouts[script] = made
    shutil.copyfile(_layouts[script], path)


def save(saved, *args):
    done = subprocess.run([LIST, "--json", *args], capture_output=True, timeout=60)
    load_listing(done.stdout)
    with open(saved, "wb") as f:
        f.write(done.stdout)


def compare(saved, *args):
    """The JSON comparison (checked against its schema), the text one, and
    the exit status, which both must share."""
    js = subprocess.run([LIST, "--compare", saved, "--json", *args], capture_output=True, text=True, timeout=60)
    text = subprocess.run([LIST, "--compare", saved, *args], capture_output=True, text=True, timeout=60)
    document = json.loads(js.stdout)
    COMPARE_SCHEMA.validate(document)
    assert js.returncode == text.returncode, (js.returncode, text.returncode)
    return document, text.stdout, js.returncode


def kinds(document):
    return [(c["kind"], c["partition"]) for d in document["drives"] for c in d["changes"]]


def set_mbr_start(path, record, lba):
    with open(path, "r+b") as f:
        f.seek(446 + 16 * record + 8)
        f.write(struct.pack("<I", lba))


class Changes(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.img = os.path.join(self.dir.name, "disk.img")
        self.saved = os.path.join(self.dir.name, "saved.json")

    def test_each_kind_of_change_once(self):
        # (what, layout, the change, the view, the changes as (kind, index), status)
        cases = [
            ("nothing", MBR, [], [], [], 0),
            ("added", GPT, [["sfdisk", "-q", "--append"]], ["--gpt"], [("partition-added", 3)], CHANGED),
            ("removed", GPT, [["sfdisk", "-q", "--delete", "{}", "2"]], ["--gpt"], [("partition-removed", 2)],
             CHANGED),
            ("moved", MBR, [lambda p: set_mbr_start(p, 1, 12288)], [], [("moved", 1)], CHANGED),
            # Its place stays: sfdisk -N changes only the size.
            ("resized", GPT, [["sfdisk", "-q", "-N", "2"]], ["--gpt"], [("resized", 2)], CHANGED),
            ("retyped", MBR, [["sfdisk", "-q", "--part-type", "{}", "1", "7"]], [], [("retyped", 0)], CHANGED),
            ("renamed", GPT, [["sfdisk", "-q", "--part-label", "{}", "1", "esp"]], ["--gpt"], [("renamed", 1)],
             CHANGED),
            ("flags", MBR, [["sfdisk", "-q", "--activate", "{}", "2"]], [], [("flags", 1)], CHANGED),
            ("attributes", GPT, [["sfdisk", "-q", "--part-attrs", "{}", "2", "LegacyBIOSBootable"]], ["--gpt"],
             [("flags", 2)], CHANGED),
            # Partition 2 moved onto partition 1: an error appears.
            ("overlap", MBR, [lambda p: set_mbr_start(p, 1, 4096)], [],
             [("moved", 1), ("finding-appeared", 0)], CHANGED | NEW_ERROR),
        ]
        for what, layout, steps, view, expected, status in cases:
            with self.subTest(what):
                image(self.img, layout)
                save(self.saved, *view, self.img)
                for step in steps:
                    if callable(step):
                        step(self.img)
                    elif step[0] == "sfdisk" and "-N" in step:
                        run(*step, self.img, stdin=",8192\n")
                    elif step[0] == "sfdisk" and "--append" in step:
                        run(*step, self.img, stdin="start=16384, size=4096\n")
                    elif "{}" in step:
                        run(*[self.img if a == "{}" else a for a in step])
                    else:
                        run(*step, self.img)
                document, text, code = compare(self.saved, *view, self.img)
                self.assertEqual(kinds(document), expected, text)
                self.assertEqual(code, status, text)
                self.assertEqual(document["changed"], bool(expected))
                self.assertEqual(document["drives"][0]["matchedBy"], "mbrSignature" if layout == MBR else "gptDiskGuid")
                if not expected:
                    self.assertEqual(text, self.img + ": no change\n")
                else:
                    self.assertEqual(len(text.splitlines()), len(expected), text)

    def test_the_texts_say_what_changed_in_bytes(self):
        # sgdisk's changes (each of its runs takes about a second: one here).
        image(self.img, GPT)
        save(self.saved, "--gpt", self.img)
        run("sgdisk", "-c", "1:esp", "-n", "3:16384:+2M", self.img)
        run("sfdisk", "-q", "-N", "2", self.img, stdin=",8192\n")
        _, text, _ = compare(self.saved, self.img)
        self.assertEqual(text.splitlines(), [
            self.img + ': partition 1 renamed from "boot" to "esp"',
            self.img + ": partition 2 resized from 2097152 to 4194304 bytes",
            self.img + ": partition 3 added at byte 8388608, 2097152 bytes",
        ])

    def test_a_finding_that_went(self):
        # A disk grown after it was partitioned, then its backup GPT moved to its end.
        image(self.img, GPT)
        with open(self.img, "r+b") as f:
            f.truncate(24 * MiB)
        save(self.saved, "--gpt", self.img)
        run("sgdisk", "-e", self.img)
        document, text, code = compare(self.saved, self.img)
        went = [c["code"] for c in document["drives"][0]["changes"] if c["kind"] == "finding-went"]
        self.assertIn("gpt-backup-misplaced", went, text)
        self.assertEqual(code, CHANGED)
        self.assertIn(": finding gone: warning gpt-backup-misplaced: ", text)

    def test_a_copy_to_4096_byte_sectors_compares_equal(self):
        image(self.img, MBR)
        save(self.saved, self.img)
        copy = os.path.join(self.dir.name, "sectors4096.img")
        # The same bytes in sectors eight times as large.
        image(copy, "label: dos\nlabel-id: 0x5eed0001\nstart=256, size=512, type=83\nstart=1024, size=512, type=83\n")
        document, text, code = compare(self.saved, "--sector-size", "4096", copy)
        self.assertEqual((text, code), (copy + ": no change\n", 0))
        self.assertEqual(document["drives"][0]["savedPath"], self.img)
        # Read in 512-byte sectors it is another layout.
        document, _, code = compare(self.saved, copy)
        self.assertIn(("moved", 0), kinds(document))
        self.assertEqual(code & CHANGED, CHANGED)

    def test_a_clone_matches_by_identity_and_other_drives_come_and_go(self):
        image(self.img, GPT)
        other = os.path.join(self.dir.name, "other.img")
        image(other, MBR)
        save(self.saved, "--gpt", self.img, other)
        clone = os.path.join(self.dir.name, "clone.img")
        shutil.copyfile(self.img, clone)
        new = os.path.join(self.dir.name, "new.img")
        image(new, MBR.replace("0x5eed0001", "0x5eed0002"))
        document, text, code = compare(self.saved, new, clone)
        drives = [(d["path"], d["savedPath"], d["matchedBy"], [c["kind"] for c in d["changes"]])
                  for d in document["drives"]]
        self.assertEqual(drives, [(new, None, None, ["drive-new"]), (clone, self.img, "gptDiskGuid", []),
                                  (None, other, None, ["drive-gone"])])
        self.assertEqual(text.splitlines(), [new + ": new drive", clone + ": no change", other + ": drive gone"])
        self.assertEqual(code, CHANGED)
        # --exit-zero: 0 all the same.
        done = subprocess.run([LIST, "--compare", self.saved, "--exit-zero", new], capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0)


    def test_an_image_without_a_signature_matches_by_the_path_it_was_named(self):
        # As a CI job sees it: the same relative name in another checkout.
        for run_dir in ("first", "second"):
            os.mkdir(os.path.join(self.dir.name, run_dir))
            image(os.path.join(self.dir.name, run_dir, "disk.img"), MBR.replace("0x5eed0001", "0x0"))
        subprocess.run([LIST, "--json", "disk.img"], cwd=os.path.join(self.dir.name, "first"), timeout=60,
                       stdout=open(self.saved, "wb"), check=True)
        done = subprocess.run([LIST, "--compare", self.saved, "--json", "disk.img"], capture_output=True, text=True,
                              cwd=os.path.join(self.dir.name, "second"), timeout=60)
        drive = json.loads(done.stdout)["drives"]
        self.assertEqual([(d["matchedBy"], d["changes"]) for d in drive], [("path", [])])
        self.assertEqual(done.returncode, 0)


class SavedFiles(unittest.TestCase):
    def test_what_is_no_listing_is_refused_with_status_2(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        cases = [
            ("truncated", '{"schemaVersion": 1, "drives": [', "line 1, column 33: the document ends where a value should be"),
            ("garbage", "\x00\xff", "line 1, column 1: expected a value"),
            ("deep", "[" * 100000, "nested deeper than 32"),
            ("other", '{"hello": "world"}', "not a listing of slicewatcher-list --json"),
            ("newer", '{"schemaVersion": 2, "drives": []}', "a listing of schema version 2"),
            # What the reason quotes of the file reaches the terminal harmless.
            ("escape", '{"\\u001b]0;owned\\u0007": 1, "\\u001b]0;owned\\u0007": 2}',
             'the key "\\033]0;owned\\a" twice'),
            ("missing", None, "No such file or directory"),
            ("directory", "", "Is a directory"),
        ]
        for name, content, error in cases:
            with self.subTest(name):
                path = os.path.join(tmp.name, name)
                if name == "directory":
                    os.mkdir(path)
                elif content is not None:
                    with open(path, "w", encoding="latin-1") as f:
                        f.write(content)
                done = subprocess.run([LIST, "--compare", path, "--demo"], capture_output=True, text=True,
                                      timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertTrue(done.stderr.startswith("slicewatcher-list: %s: " % path), done.stderr)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertIn(error, done.stderr)
                self.assertNotIn("\x1b", done.stderr)


def main():
    global LIST, _layout_dir
    LIST = os.path.abspath(sys.argv[1])
    _layout_dir = tempfile.TemporaryDirectory()
    missing = [tool for tool in ("sfdisk", "sgdisk") if shutil.which(tool) is None]
    if missing:
        print(("CI must run the compare tests: " if os.environ.get("CI") else "skipped: ") +
              "needs " + " and ".join(missing))
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])


if __name__ == "__main__":
    main()
