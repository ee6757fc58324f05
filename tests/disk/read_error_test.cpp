// The words for why a read failed, as the listing and the window show them.
#include <gtest/gtest.h>

#include <cerrno>

#include "disk/disk_sector_rw.h"
#include "disk/read_error.h"

namespace {

TEST(ReadErrorText, NamesTheErrorTheEndOfTheDiskOrNoReason)
{
    EXPECT_EQ(ReadErrorText(EIO), "Input/output error");
    EXPECT_EQ(ReadErrorText(kReadEndedEarly), "the disk ended early");
    EXPECT_EQ(ReadErrorText(0), "no reason given");
}

}  // namespace
