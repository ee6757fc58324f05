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

// A reader process that went away is told as such, never as the disk's
// fault; a value outside the signals' range is not taken for one.
TEST(ReadErrorText, AReaderThatWentAwayIsNotTheDisksFault)
{
    EXPECT_EQ(ReadErrorText(kReaderKilledBy - 9), "the reader process was killed by signal 9");
    EXPECT_EQ(ReadErrorText(kReaderKilledBy - 15), "the reader process was killed by signal 15");
    EXPECT_EQ(ReadErrorText(kReaderEnded), "the reader process ended");
    EXPECT_NE(ReadErrorText(kReaderKilledBy).find("Unknown error"), std::string::npos);
}

}  // namespace
