// slicewatcher-list.exe --contents as a user meets it under Wine: on the
// machine's own drives and a drive path it neither hangs nor crashes, and on
// image files (the sample disks are image files here) every partition gets
// one contents line, "Contents: unknown": the system has no volume for a
// partition of a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

constexpr const char* kCapacityError = "Cannot determine the disk's capacity";

const std::string& ListExe()
{
    static const std::string path = WindowsPath(SLICEWATCHER_LIST_BIN);
    return path;
}

ProgramRun RunList(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{ListExe()};
    argv.insert(argv.end(), args.begin(), args.end());
    ProgramRun run;
    EXPECT_TRUE(RunProgram(argv, &run));
    EXPECT_FALSE(run.timedOut) << "the program waited";
    return run;
}

// The blocks of a text listing: the caption and each details text, apart.
std::vector<std::string> Blocks(const std::string& text)
{
    std::vector<std::string> blocks;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\n\n", at);
        if (end == std::string::npos)
            end = text.size();
        blocks.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return blocks;
}

std::size_t Count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

TEST(ListExeContents, EveryPartitionOfAnImageFileSaysUnknown)
{
    const std::vector<std::vector<std::string>> kRuns = {
        {"--contents", "--demo"},
        {"--contents", "--containers", "--demo"},
        {"--contents", "--gpt", "--demo"},
    };
    for (const auto& args : kRuns) {
        SCOPED_TRACE(args[1]);
        const ProgramRun r = RunList(args);
        EXPECT_EQ(r.exitCode, 0u) << r.err;
        EXPECT_EQ(r.err, "");
        std::size_t partitions = 0;
        for (const std::string& block : Blocks(r.out)) {
            if (block.find("Partition is: ") == std::string::npos)
                continue;  // a caption or a gap
            // An extended container holds its chain, not contents of its own.
            const bool container =
                block.find("[05]\n") != std::string::npos || block.find("[0F]\n") != std::string::npos;
            EXPECT_EQ(Count(block, "Contents: "), container ? 0u : 1u) << block;
            EXPECT_EQ(Count(block, "\nContents: unknown"), container ? 0u : 1u) << block;
            EXPECT_EQ(block.find("Mounted on:"), std::string::npos) << block;
            partitions += container ? 0 : 1;
        }
        EXPECT_GE(partitions, 3u) << r.out;
    }

    const ProgramRun json = RunList({"--json", "--contents", "--gpt", "--demo"});
    EXPECT_EQ(json.exitCode, 0u) << json.err;
    EXPECT_GT(Count(json.out, "\"index\":"), 0u);
    EXPECT_EQ(Count(json.out, "\"contents\":null"), Count(json.out, "\"index\":")) << json.out;
    EXPECT_EQ(Count(json.out, "\"contentsError\""), 0u) << json.out;
}

TEST(ListExeContents, TheMachinesDrivesAnswerWithoutHangingOrCrashing)
{
    // Wine's PhysicalDrive0, whether named or found, reports no length: the
    // drive's error, and no partition to say anything of. A system whose
    // drive does report one lists each partition with one contents line.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--contents", "\\\\.\\PhysicalDrive0"},
                                                  std::vector<std::string>{"--contents"}}) {
        SCOPED_TRACE(args.back());
        const ProgramRun r = RunList(args);
        ASSERT_TRUE(r.exitCode == 0u || r.exitCode == 1u) << r.exitCode << "\n" << r.err;
        if (r.exitCode == 1u) {
            EXPECT_NE(r.err.find(std::string("\\\\.\\PhysicalDrive0: ") + kCapacityError), std::string::npos) << r.err;
            continue;
        }
        for (const std::string& block : Blocks(r.out)) {
            if (block.find("Partition is: ") != std::string::npos && block.find("[05]\n") == std::string::npos &&
                block.find("[0F]\n") == std::string::npos) {
                EXPECT_EQ(Count(block, "Contents: "), 1u) << block;
            }
        }
    }
}

}  // namespace
