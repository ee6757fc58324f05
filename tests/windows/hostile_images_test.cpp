// Every crafted disk of the hostile-table tests as an image file read by
// slicewatcher-list.exe through the Windows backend: the program ends in
// time, reads the whole table, and lists exactly what the walk lists in
// memory, with and without the extended containers.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "hostile_disks.h"
#include "run_program.h"
#include "support/image_file.h"
#include "support/temp_path.h"
#include "walk_invariants.h"

namespace {

using Bounds = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

Bounds InMemory(const HostileDisk& hostile, bool showContainers)
{
    CountingDisk disk;
    hostile.build(disk);
    WalkRun run = WalkDisk(disk, showContainers);
    EXPECT_TRUE(run.ok);
    Bounds out;
    for (const PartitionInfo& r : run.records)
        out.emplace_back(r.lbaStart, r.lbaEnd);
    return out;
}

// The "LBA_START: a / LBA_END: b" lines of the text output, in order.
Bounds Listed(const std::string& text)
{
    Bounds out;
    for (const std::string& line : Lines(text)) {
        std::uint64_t start, end;
        if (std::sscanf(line.c_str(), "LBA_START: %" SCNu64 " / LBA_END: %" SCNu64, &start, &end) == 2)
            out.emplace_back(start, end);
    }
    return out;
}

class HostileImageOnWindows : public testing::TestWithParam<HostileDisk> {};

TEST_P(HostileImageOnWindows, ListsWhatTheWalkListsInMemory)
{
    TempDir dir;
    const std::string image = dir.File("hostile.img");
    {
        MemoryDisk disk;
        GetParam().build(disk);
        ASSERT_TRUE(WriteImageFile(disk, image));
    }
    for (bool showContainers : {false, true}) {
        SCOPED_TRACE(showContainers ? "--containers" : "without containers");
        std::vector<std::string> args{WindowsPath(SLICEWATCHER_LIST_BIN), image};
        if (showContainers)
            args.insert(args.begin() + 1, "--containers");
        ProgramRun r;
        ASSERT_TRUE(RunProgram(args, &r));
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0u) << r.err;
        EXPECT_EQ(Listed(r.out), InMemory(GetParam(), showContainers));
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, HostileImageOnWindows,
                         testing::ValuesIn(HostileDisks().begin(), HostileDisks().end()),
                         [](const testing::TestParamInfo<HostileDisk>& info) { return std::string(info.param.name); });

}  // namespace
