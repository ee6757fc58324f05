// How the answers of udisks2 read: by their D-Bus error names, which sd-bus
// would fold into one errno.
#include <gtest/gtest.h>

#include <string>

#include "disk/open_error.h"
#include "disk/udisks_open.h"

namespace {

TEST(ClassifyUdisksError, ReadsTheRefusalsAndAMissingServiceByName)
{
    const struct {
        const char* name;
        UdisksAnswer answer;
    } kCases[] = {
        {"org.freedesktop.UDisks2.Error.NotAuthorized", UdisksAnswer::NotAuthorised},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", UdisksAnswer::NotAuthorised},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", UdisksAnswer::Dismissed},
        {"org.freedesktop.DBus.Error.ServiceUnknown", UdisksAnswer::Unavailable},
        {"org.freedesktop.DBus.Error.Spawn.ServiceNotFound", UdisksAnswer::Unavailable},
        // No answer at all: a hung udisksd costs one wait, not one per drive.
        {"org.freedesktop.DBus.Error.NoReply", UdisksAnswer::Unavailable},
        {"org.freedesktop.DBus.Error.Timeout", UdisksAnswer::Unavailable},
        {"System.Error.ECONNRESET", UdisksAnswer::Unavailable},
        // A device busy or gone: udisks2 is there and did not refuse, so
        // the next drive may still ask.
        {"org.freedesktop.UDisks2.Error.Failed", UdisksAnswer::Failed},
        {"org.freedesktop.DBus.Error.InvalidArgs", UdisksAnswer::Failed},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedX", UdisksAnswer::Failed},
        {nullptr, UdisksAnswer::Failed},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ClassifyUdisksError(c.name), c.answer) << (c.name ? c.name : "(null)");
}

// The window's advice when no disk opens names the three ways in, and never
// running the window as root.
TEST(NoDiskAdvice, NamesUdisksTheDiskGroupAndImageFilesButNotRoot)
{
    const std::string advice = NoDiskAdvice();
    for (const char* way : {"udisks2", "disk group", "image file"})
        EXPECT_NE(advice.find(way), std::string::npos) << way;
    EXPECT_EQ(advice.find("root"), std::string::npos);
    EXPECT_EQ(advice.find("sudo -E"), std::string::npos);
}

}  // namespace
