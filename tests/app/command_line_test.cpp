// The window's command line: what each form selects, and the usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Runs the parser as main would: the program name goes in at index 0, so a test lists only what
// follows it. The vector is taken by value, so the insert leaves the caller's list alone, but the
// strings are only pointed to and must outlive the call.
bool Parse(std::vector<const char*> args, CommandLine* out, std::string* error)
{
    args.insert(args.begin(), "slicewatcher");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(ParseCommandLine, SelectsDrivesAndScreenshot)
{
    CommandLine cl;
    std::string error;
    // The bare -- ends the options: the --demo after it is kept as a path, in order behind a.img,
    // and the demo flag stays off.
    ASSERT_TRUE(Parse({"--screenshot", "shot.png", "a.img", "--", "--demo"}, &cl, &error)) << error;
    EXPECT_EQ(cl.screenshotFile, "shot.png");
    EXPECT_FALSE(cl.demo);
    EXPECT_EQ(cl.paths, (std::vector<std::string>{"a.img", "--demo"}));

    CommandLine demo;
    ASSERT_TRUE(Parse({"--demo", "--screenshot", "x.png"}, &demo, &error)) << error;
    EXPECT_TRUE(demo.demo);
    EXPECT_TRUE(demo.paths.empty());
    EXPECT_EQ(demo.screenshotFile, "x.png");
    EXPECT_FALSE(demo.noUdisks);

    CommandLine noUdisks;
    ASSERT_TRUE(Parse({"--no-udisks", "/dev/sda"}, &noUdisks, &error)) << error;
    EXPECT_TRUE(noUdisks.noUdisks);
    EXPECT_EQ(noUdisks.paths, (std::vector<std::string>{"/dev/sda"}));
}

// A file manager may hand the window any number of files: the first 32 are
// the drives, the rest are kept for the window to name.
TEST(ParseCommandLine, PathsPastThirtyTwoAreLeftOutNotRefused)
{
    std::vector<std::string> names;
    // Two names more than the 32 that are kept, disk0.img to disk33.img, so the order of those
    // left out shows as well.
    for (int n = 0; n < 34; ++n)
        names.push_back("disk" + std::to_string(n) + ".img");
    // The pointers are taken only once names is complete: a push_back that reallocates the vector
    // may move the characters of short strings and leave earlier pointers dangling.
    std::vector<const char*> args;
    for (const std::string& name : names)
        args.push_back(name.c_str());
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(Parse(args, &cl, &error)) << error;
    EXPECT_EQ(cl.paths, std::vector<std::string>(names.begin(), names.begin() + 32));
    EXPECT_EQ(cl.pathsLeftOut, (std::vector<std::string>{"disk32.img", "disk33.img"}));

    CommandLine exact;
    // Exactly 32 paths is the edge of the limit: all are kept and none is left out.
    args.resize(32);
    ASSERT_TRUE(Parse(args, &exact, &error)) << error;
    EXPECT_EQ(exact.paths.size(), 32u);
    EXPECT_TRUE(exact.pathsLeftOut.empty());
}

TEST(ParseCommandLine, RejectsUsageErrors)
{
    // An option without its value or with an empty one, --demo beside a path, an unknown option,
    // then sizes. 4097 and 8192 lie above the largest logical size accepted, 256 below the
    // smallest; hex, a suffix and a capital in Auto are refused too. For the physical size, 131072
    // is twice the 65536 accepted further down.
    const std::vector<std::vector<const char*>> bad = {
        {"--screenshot"},
        {"--screenshot", ""},
        {"--demo", "disk.img"},
        {"--frobnicate"},
        {"--sector-size"},
        {"--sector-size", "4097"},
        {"--sector-size", "256"},
        {"--sector-size", "8192"},
        {"--sector-size", "0x200"},
        {"--sector-size", "512k"},
        {"--sector-size", "Auto"},
        {"--physical-sector-size"},
        {"--physical-sector-size", "256"},
        {"--physical-sector-size", "4097"},
        {"--physical-sector-size", "131072"},
    };
    for (const auto& args : bad) {
        // Both are new for each case, so a message left by an earlier case cannot satisfy the
        // check that this one gave its own.
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(Parse(args, &cl, &error)) << args.size() << " " << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(ParseCommandLine, GptViewAndSectorSizeForBothPrograms)
{
    CommandLine plain;
    std::string error;
    ASSERT_TRUE(Parse({"a.img"}, &plain, &error)) << error;
    EXPECT_FALSE(plain.gpt);
    // Zero means that no size was given.
    EXPECT_EQ(plain.sectorSize, 0u);
    for (std::uint32_t size : {512u, 1024u, 2048u, 4096u}) {
        CommandLine cl;
        const std::string value = std::to_string(size);
        ASSERT_TRUE(Parse({"--gpt", "--sector-size", value.c_str(), "a.img"}, &cl, &error)) << error;
        EXPECT_TRUE(cl.gpt);
        EXPECT_EQ(cl.sectorSize, size);
        EXPECT_EQ(cl.paths, (std::vector<std::string>{"a.img"}));
    }
}

// --sector-size auto and --physical-sector-size, and what they tell the
// drive map: the last sector size given counts.
TEST(ParseCommandLine, AutoSectorSizeAndPhysicalSectorSize)
{
    // A sectorSize of 0 occurs both with no option and with auto, so only the automatic flag tells
    // them apart. A number after auto clears the flag, and auto after 4096 puts the size back to
    // 0.
    struct Case {
        std::vector<const char*> args;
        std::uint32_t sectorSize;
        bool automatic;
        std::uint32_t physical;
    } cases[] = {
        {{"a.img"}, 0, false, 0},
        {{"--sector-size", "auto", "a.img"}, 0, true, 0},
        {{"--sector-size", "auto", "--sector-size", "2048", "a.img"}, 2048, false, 0},
        {{"--sector-size", "4096", "--sector-size", "auto", "a.img"}, 0, true, 0},
        {{"--physical-sector-size", "4096", "a.img"}, 0, false, 4096},
        {{"--physical-sector-size", "65536", "--sector-size", "512", "a.img"}, 512, false, 65536},
    };
    for (const Case& c : cases) {
        CommandLine cl;
        std::string error;
        ASSERT_TRUE(Parse(c.args, &cl, &error)) << error;
        EXPECT_EQ(cl.sectorSize, c.sectorSize) << c.args.size();
        EXPECT_EQ(cl.sectorSizeAuto, c.automatic) << c.args.size();
        EXPECT_EQ(cl.physicalSectorSize, c.physical) << c.args.size();
        EXPECT_EQ(cl.paths, (std::vector<std::string>{"a.img"}));
    }
}

TEST(WindowVersionText, ShowsVersionAndFileVersion)
{
    // The comparison is exact, the closing line break included.
    EXPECT_EQ(WindowVersionText(), "slicewatcher 1.0.0 (file version 1.0.0.1)\n");
}

}  // namespace
