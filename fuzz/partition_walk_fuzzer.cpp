// libFuzzer target: the MBR and EBR walk over a disk whose sectors come from
// the fuzz input (see fuzz_disk_image.h), read both without and with the
// extended containers. Besides what the sanitizers catch, every run must
// keep the rules that hold for a walk of any disk (walk_invariants.h), and
// every record must make a details text.
#include <cstdio>
#include <cstdlib>

#include "drive/drive_texts.h"
#include "fuzz_disk_image.h"
#include "walk_invariants.h"

namespace {

void Fail(const char* what, bool showContainers)
{
    std::fprintf(stderr, "walk broke a rule (showContainers %d): %s\n", showContainers, what);
    std::abort();
}

void WalkOnce(CountingDisk& disk, bool showContainers)
{
    const WalkRun run = WalkDisk(disk, showContainers);
    if (const char* broken = BrokenWalkRule(run, showContainers))
        Fail(broken, showContainers);
    for (const PartitionInfo& rec : run.records) {
        if (FormatDetails(rec).empty())
            Fail("a record without a details text", showContainers);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CountingDisk disk;
    if (!DecodeFuzzDisk(data, size, disk))
        return 0;
    WalkOnce(disk, false);
    WalkOnce(disk, true);
    return 0;
}
