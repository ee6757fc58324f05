#!/usr/bin/env python3
"""slicewatcher-list writes each drive as soon as it is read; a stdout that
cannot take the output ends the run with a status of its own, 64, and a
message, in every form of the listing, --check and --exit-zero included
(1 is a drive that could not be read): /dev/full refuses every write.
Usage: output_errors_test.py LIST_BIN"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import unittest_main  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"


class OutputErrors(unittest.TestCase):
    def test_a_full_stdout_gives_status_64_and_says_so(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("this system has no /dev/full to write to")
        for args in ([], ["--json"], ["--check"], ["--json", "--check"], ["--gpt", "--containers"],
                     ["--exit-zero", "--json"], ["--format", "prometheus"]):
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    run = subprocess.run([LIST, "--demo", *args], stdout=full, stderr=subprocess.PIPE,
                                         timeout=60)
                self.assertEqual(run.returncode, 64)
                self.assertIn(b"slicewatcher-list: writing the output: No space left on device", run.stderr)
        # A comparison with a saved listing, too.
        with tempfile.NamedTemporaryFile(suffix=".json") as saved:
            subprocess.run([LIST, "--demo", "--json"], stdout=saved, check=True, timeout=60)
            for args in ([], ["--json"], ["--exit-zero"]):
                with self.subTest(compare=args):
                    with open("/dev/full", "wb") as full:
                        run = subprocess.run([LIST, "--compare", saved.name, "--demo", *args], stdout=full,
                                             stderr=subprocess.PIPE, timeout=60)
                    self.assertEqual(run.returncode, 64)
                    self.assertIn(b"slicewatcher-list: writing the output: No space left on device", run.stderr)


if __name__ == "__main__":
    unittest_main.main()
