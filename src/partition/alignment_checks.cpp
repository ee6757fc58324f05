#include "partition/alignment_checks.h"

#include <cinttypes>

#include "base/format_text.h"
#include "disk/disk_geometry.h"

namespace {

constexpr std::uint64_t kMiB = 1 << 20;

// Whether firstLba × logicalBytes is a multiple of grid (a power of two),
// without forming the product: only the low bits of each factor matter.
bool OnGrid(std::uint64_t firstLba, std::uint32_t logicalBytes, std::uint64_t grid)
{
    if (logicalBytes >= grid)
        return logicalBytes % grid == 0;
    const std::uint64_t perGrid = grid / logicalBytes;  // both are powers of two
    return firstLba % perGrid == 0;
}

}  // namespace

void CheckAlignment(std::size_t index, std::uint64_t number, std::uint64_t firstLba, std::uint64_t endLba,
                    std::uint32_t logicalBytes, std::uint32_t physicalBytes, std::vector<Finding>* out)
{
    // A physical size that is no power of two is no grid a disk has.
    if (physicalBytes > logicalBytes && IsSectorSizeInRange(physicalBytes) &&
        !OnGrid(firstLba, logicalBytes, physicalBytes))
        out->push_back(MakePartitionFinding(FindingCode::Misaligned, index, firstLba, endLba,
                                   FormatText("partition %" PRIu64 " starts at LBA %" PRIu64
                                              ", not on a boundary of the disk's %" PRIu32 "-byte physical sectors",
                                              number, firstLba, physicalBytes)));
    if (!OnGrid(firstLba, logicalBytes, kMiB))
        out->push_back(MakePartitionFinding(FindingCode::NotMibAligned, index, firstLba, endLba,
                                   FormatText("partition %" PRIu64 " starts at LBA %" PRIu64
                                              ", not on a 1 MiB boundary",
                                              number, firstLba)));
}
