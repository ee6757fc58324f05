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
#include "listed_bounds.h"
#include "run_program.h"
#include "support/image_file.h"
#include "support/temp_path.h"
#include "walk_invariants.h"

namespace {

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
        Bounds walked;
        ASSERT_TRUE(WalkedBounds(GetParam(), showContainers, &walked));
        EXPECT_EQ(ListedBounds(r.out), walked);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, HostileImageOnWindows,
                         testing::ValuesIn(HostileDisks().begin(), HostileDisks().end()),
                         [](const testing::TestParamInfo<HostileDisk>& info) { return std::string(info.param.name); });

}  // namespace
