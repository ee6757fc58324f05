// Every crafted disk again, this time as an image file read by
// slicewatcher-list through the Linux backend: the program ends, and lists
// exactly what the walk lists in memory. Where a file differs from memory,
// at a partial last sector, a short read must end the chain as a failed
// read does, and never fill the EBR buffer half with new and half with the
// previous EBR's bytes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_path.h"
#include "child_process.h"
#include "hostile_disks.h"
#include "listed_bounds.h"
#include "support/image_file.h"
#include "walk_invariants.h"

namespace {

class HostileImageFile : public testing::TestWithParam<HostileDisk> {};

TEST_P(HostileImageFile, ListsWhatTheWalkListsInMemory)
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
        ChildOptions child;
        child.argv = {SLICEWATCHER_LIST_BIN, image};
        if (showContainers)
            child.argv.insert(child.argv.begin() + 1, "--containers");
        ChildResult r;
        ASSERT_TRUE(RunChild(child, &r));
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        Bounds walked;
        ASSERT_TRUE(WalkedBounds(GetParam(), showContainers, &walked));
        EXPECT_EQ(ListedBounds(r.out), walked);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, HostileImageFile, testing::ValuesIn(HostileDisks().begin(), HostileDisks().end()),
                         [](const testing::TestParamInfo<HostileDisk>& info) { return std::string(info.param.name); });

}  // namespace
