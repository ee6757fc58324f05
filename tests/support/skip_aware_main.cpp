// The main of every test program: GoogleTest's, with the end of a run that
// skipped tests made plain. Such a run exits with 77, CTest's skip code for
// these tests, rather than 0 (CTest also knows gtest's "[  SKIPPED ]" line as
// a skip). Where the environment variable CI is set, a skip is a failure, as
// CI's machine is made to run every test: SKIP_OR_FAIL_IN_CI
// (support/skip_or_fail.h) fails such a test itself, and a bare GTEST_SKIP
// still fails the run here, with exit status 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// The system's administration tools the tests run (losetup, sfdisk) live
// in the sbin directories, which a normal user's PATH lacks: put them at its
// end, so that a test that cannot run says why (needs root), not that a
// tool is missing. Windows has no such directories.
void AddSbinDirectoriesToPath()
{
#ifndef _WIN32
    const char* old = std::getenv("PATH");
    std::string path = old != nullptr ? old : "";
    for (const char* dir : {"/usr/local/sbin", "/usr/sbin", "/sbin"}) {
        if ((":" + path + ":").find(std::string(":") + dir + ":") == std::string::npos)
            path += (path.empty() ? "" : ":") + std::string(dir);
    }
    setenv("PATH", path.c_str(), 1);
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    AddSbinDirectoriesToPath();
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const int skipped = testing::UnitTest::GetInstance()->skipped_test_count();
    if (status != 0 || skipped == 0)
        return status;
    if (std::getenv("CI") != nullptr) {
        std::fprintf(stderr, "CI must run every test, and %d could not run here (their reasons are above)\n",
                     skipped);
        return 1;
    }
    return 77;
}
