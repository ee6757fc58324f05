// The window's command line: what each form selects, and the usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

bool Parse(std::vector<const char*> args, CommandLine* out, std::string* error)
{
    args.insert(args.begin(), "slicewatcher");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(ParseCommandLine, SelectsDrivesAndScreenshot)
{
    CommandLine cl;
    std::string error;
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

TEST(ParseCommandLine, RejectsUsageErrors)
{
    std::vector<const char*> tooMany(33, "disk.img");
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
        tooMany,
    };
    for (const auto& args : bad) {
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

TEST(WindowVersionText, ShowsVersionAndFileVersion)
{
    EXPECT_EQ(WindowVersionText(), "slicewatcher 1.0.0 (file version 1.0.0.1)\n");
}

}  // namespace
