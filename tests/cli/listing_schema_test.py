#!/usr/bin/env python3
"""docs/slicewatcher-list.schema.json is a valid JSON Schema 2020-12 that
every form of slicewatcher-list's JSON follows (the sample disks in both
views, with containers, a check, a drive that cannot be read), and that
rejects documents that break it.
Usage: listing_schema_test.py LIST_BIN"""

import copy
import json
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import jsonschema  # noqa: E402
from listing_schema import load_listing, validate_listing  # noqa: E402
import unittest_main  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "slicewatcher-list.schema.json")


def listed(*args):
    return subprocess.run([LIST, "--json", *args], capture_output=True, timeout=60).stdout


class ListingSchema(unittest.TestCase):
    def test_every_form_of_the_output_follows_it(self):
        for args in ([], ["--gpt"], ["--containers"], ["--gpt", "--containers"], ["--check"],
                     ["--check", "--gpt"], ["--contents"], ["--contents", "--gpt", "--containers"]):
            with self.subTest(args=args):
                doc = load_listing(listed("--demo", *args))
                self.assertEqual(doc["schemaVersion"], 1)
        doc = load_listing(listed("/nonexistent/slicewatcher-disk.img"))
        self.assertIsNone(doc["drives"][0]["bytes"])

    def test_the_schema_names_the_codes_of_the_man_page_in_its_order(self):
        # The man page's table of codes is the catalogue people read; the
        # schema's examples are the same codes, for scripts.
        here = os.path.dirname(os.path.abspath(__file__))
        with open(os.path.join(here, "..", "..", "docs", "man", "slicewatcher-list.1"), encoding="utf-8") as f:
            man = f.read()
        table = man[man.index("The codes, their severity"):man.index(".SH JSON")]
        in_man = [c.replace("\\-", "-") for c in re.findall(r'^\.BR (\S+) " \((?:error|warning|note)\)"$', table, re.M)]
        with open(SCHEMA, encoding="utf-8") as f:
            in_schema = json.load(f)["$defs"]["finding"]["properties"]["code"]["examples"]
        self.assertTrue(in_man)
        self.assertEqual(in_man, in_schema)

    def test_a_code_of_a_later_version_is_taken(self):
        # Later versions add codes: a reader written now still reads them.
        doc = load_listing(listed("--demo"))
        doc["drives"][0]["findings"].append(
            {"code": "some-later-code", "severity": "warning", "partition": 0, "otherPartition": 1,
             "lbaStart": 2048, "lbaEnd": 4096, "text": "x"})
        validate_listing(doc)

    def test_it_rejects_what_breaks_it(self):
        mbr = load_listing(listed("--demo"))
        gpt = load_listing(listed("--demo", "--gpt"))
        mbr_drive = next(d for d in mbr["drives"] if d["table"] == "mbr")

        def without_version(doc):
            del doc["schemaVersion"]

        def code_that_is_no_name(doc):
            doc["drives"][0]["findings"].append(
                {"code": "No Such Code", "severity": "error", "partition": None, "text": "x"})

        def sectors_without_their_end(doc):
            doc["drives"][0]["findings"].append(
                {"code": "overlap", "severity": "error", "partition": 0, "lbaStart": 2048, "text": "x"})

        def gpt_entry_in_an_mbr_drive(doc):
            drive = next(d for d in doc["drives"] if d["table"] == "mbr")
            drive["partitions"].append(copy.deepcopy(gpt["drives"][0]["partitions"][0]))

        def key_missing(doc):
            del doc["drives"][0]["findings"]

        def key_added(doc):
            doc["drives"][0]["partitions"][0]["extra"] = 1

        def contents_of_an_unknown_usage(doc):
            doc["drives"][0]["partitions"][0]["contents"] = {
                "type": "ext4", "usage": "data", "version": None, "label": None, "uuid": None, "mounts": []}

        def gap_without_its_end(doc):
            doc["drives"][0]["free"] = [{"lbaStart": 2048, "sectorCount": 2048}]

        self.assertTrue(mbr_drive["partitions"])
        for change in (without_version, code_that_is_no_name, sectors_without_their_end,
                       gpt_entry_in_an_mbr_drive, key_missing, key_added, contents_of_an_unknown_usage,
                       gap_without_its_end):
            with self.subTest(change=change.__name__):
                doc = copy.deepcopy(mbr)
                change(doc)
                with self.assertRaises(jsonschema.ValidationError):
                    validate_listing(doc)


if __name__ == "__main__":
    unittest_main.main()
