#!/usr/bin/env python3
"""Every JSON listing that the C++ tests kept (support/kept_listing.h) follows
docs/slicewatcher-list.schema.json. CTest runs this after those tests, which
write their documents into DIR; each file is named after the test that made
it, so a failure says which test's listing broke the schema.
Usage: kept_listings_test.py DIR"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import jsonschema  # noqa: E402
from listing_schema import load_listing  # noqa: E402
import unittest_main  # noqa: E402

DIR = sys.argv[1] if len(sys.argv) > 1 else "build/tests/kept-listings"


class KeptListings(unittest.TestCase):
    def test_every_kept_listing_follows_the_schema(self):
        names = sorted(n for n in os.listdir(DIR) if n.endswith(".json")) if os.path.isdir(DIR) else []
        if not names:
            self.skipTest("no test kept a listing in %s: run the tests that make listings first "
                          "(CTest runs them before this one)" % DIR)
        for name in names:
            with self.subTest(listing=name):
                with open(os.path.join(DIR, name), "rb") as f:
                    text = f.read()
                try:
                    load_listing(text)
                except (ValueError, jsonschema.ValidationError) as e:
                    self.fail("%s: %s" % (name, str(e).splitlines()[0]))


if __name__ == "__main__":
    unittest_main.main()
