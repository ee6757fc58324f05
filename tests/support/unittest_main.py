"""The main of the Python tests: unittest's, with its end changed the way
skip_aware_main.cpp changes GoogleTest's. A run that passed but skipped a
test exits with 77 (CTest's skip code for these tests), so that CTest shows
it as skipped, the reasons in its output; where the environment variable CI
is set, any skipped test fails the run, as CI's machine is made to run them
all."""

import os
import sys
import unittest

import system_tools_path  # noqa: F401 (the sbin directories on PATH)


def main():
    program = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped:
        if os.environ.get("CI"):
            print("CI must run every test, and %d could not run here:" % len(result.skipped))
            for test, why in result.skipped:
                print("  %s: %s" % (test.id(), why))
            sys.exit(1)
        # Not all of it could run here: CTest says so rather than "Passed",
        # and the lines above say which tests passed and why others could not.
        print("%d of %d tests could not run here (see above)" % (len(result.skipped), result.testsRun))
        sys.exit(77)
    sys.exit(0)
