// The main of every test program. GoogleTest ends a run whose tests
// skipped (GTEST_SKIP) with 0, which CTest shows as "Passed"; this main ends
// it with 77 instead, the skip code CTest is told about, so that a test that
// could not run here shows as skipped with its reason in the output. Where
// the environment variable CI is set, a test that cannot run is a failure:
// CI's machine is made to run them all.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const int skipped = run.skipped_test_count();
    if (status != 0 || skipped == 0)
        return status;
    if (std::getenv("CI") != nullptr) {
        std::fprintf(stderr, "CI must run every test, and %d could not run here (their reasons are above)\n",
                     skipped);
        return 1;
    }
    // Not all of it could run here: CTest says so rather than "Passed", and
    // the output names what passed and what could not run.
    return 77;
}
