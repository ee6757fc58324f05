// A test that cannot run on this machine (no strace, no loop device, no
// unprivileged user) skips with its reason, as GTEST_SKIP does; where the
// environment variable CI is set it fails instead, with the same reason: CI's
// machine is made to run every test, and a skip there hides a test that
// stopped running. Used as GTEST_SKIP is:  SKIP_OR_FAIL_IN_CI() << why;
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#define SKIP_OR_FAIL_IN_CI()                                                                                  \
    return ::testing::internal::AssertHelper(                                                                \
               std::getenv("CI") != nullptr ? ::testing::TestPartResult::kFatalFailure                       \
                                            : ::testing::TestPartResult::kSkip,                              \
               __FILE__, __LINE__,                                                                            \
               std::getenv("CI") != nullptr ? "CI must run this test, and it cannot run here" : "") =        \
               ::testing::Message()
