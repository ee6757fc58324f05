// How the answers of udisks2 read: by their D-Bus error names, which sd-bus
// would fold into one errno.
#include <gtest/gtest.h>

#include <string>

#include "disk/open_error.h"
#include "disk/udisks_open.h"

namespace {

// What an answer means for the rest of the run: a refusal or a silent
// udisks2 ends all asking, a failed open lets the next drive ask.
bool EndsAsking(UdisksAnswer a)
{
    return a == UdisksAnswer::NotAuthorised || a == UdisksAnswer::Dismissed || a == UdisksAnswer::Unavailable;
}

// The refusals come by exact name; they are told apart because the window
// says "not authorised" and "authorisation dismissed" differently.
TEST(ClassifyUdisksError, TheRefusalsAreReadByTheirExactNames)
{
    const struct {
        const char* name;
        UdisksAnswer answer;
    } kRefusals[] = {
        {"org.freedesktop.UDisks2.Error.NotAuthorized", UdisksAnswer::NotAuthorised},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", UdisksAnswer::NotAuthorised},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", UdisksAnswer::Dismissed},
    };
    for (const auto& r : kRefusals) {
        EXPECT_EQ(ClassifyUdisksError(r.name), r.answer) << r.name;
        // A name that only looks like a refusal is an ordinary failure, so
        // that it never stops the asking for the drives after it.
        const std::string name = r.name;
        for (const std::string& lookalike : {name + "X", name.substr(0, name.size() - 1), name + ".Sub"})
            EXPECT_EQ(ClassifyUdisksError(lookalike.c_str()), UdisksAnswer::Failed) << lookalike;
    }
}

// A service that is missing, cannot be started or does not answer ends the
// asking at the first drive: a hung udisksd costs one wait, not one per
// drive. Whole families count, not only the names seen so far.
TEST(ClassifyUdisksError, AMissingOrSilentServiceEndsTheAsking)
{
    for (const char* name : {
             "org.freedesktop.DBus.Error.ServiceUnknown",
             "org.freedesktop.DBus.Error.NameHasNoOwner",
             "org.freedesktop.DBus.Error.Disconnected",
             "org.freedesktop.DBus.Error.NoReply",
             "org.freedesktop.DBus.Error.Timeout",
             "org.freedesktop.DBus.Error.TimedOut",
             // Any failure to start the service, by its Spawn family.
             "org.freedesktop.DBus.Error.Spawn.ServiceNotFound",
             "org.freedesktop.DBus.Error.Spawn.ExecFailed",
             "org.freedesktop.DBus.Error.Spawn.ChildExited",
             // sd-bus names its own connection's errors after the errno.
             "System.Error.ECONNRESET",
             "System.Error.EPIPE",
             "System.Error.ENOTCONN",
         }) {
        EXPECT_EQ(ClassifyUdisksError(name), UdisksAnswer::Unavailable) << name;
        EXPECT_TRUE(EndsAsking(ClassifyUdisksError(name))) << name;
    }
}

// udisks2 is there and did not refuse (a device busy or gone, a bad
// argument, a name nobody knows, no name at all): the next drive may still
// ask.
TEST(ClassifyUdisksError, AnyOtherAnswerIsAFailedOpenThatLetsTheNextDriveAsk)
{
    for (const char* name : {
             "org.freedesktop.UDisks2.Error.Failed",
             "org.freedesktop.UDisks2.Error.DeviceBusy",
             "org.freedesktop.DBus.Error.InvalidArgs",
             "org.freedesktop.DBus.Error.AccessDenied",
             "org.freedesktop.DBus.Error.Spawn",  // the family's prefix, not one of it
             "System.Error",
             "",
             static_cast<const char*>(nullptr),
         }) {
        EXPECT_EQ(ClassifyUdisksError(name), UdisksAnswer::Failed) << (name ? name : "(null)");
        EXPECT_FALSE(EndsAsking(ClassifyUdisksError(name))) << (name ? name : "(null)");
    }
}

// The window's advice when no disk opens names the three ways in, and never
// running the window as root.
TEST(NoDiskAdvice, NamesUdisksTheDiskGroupAndImageFilesButNotRoot)
{
    const std::string advice = NoDiskAdvice(true);
    for (const char* way : {"udisks2", "disk group", "image file"})
        EXPECT_NE(advice.find(way), std::string::npos) << way;
    EXPECT_EQ(advice.find("root"), std::string::npos);
    EXPECT_EQ(advice.find("sudo -E"), std::string::npos);
}

}  // namespace
