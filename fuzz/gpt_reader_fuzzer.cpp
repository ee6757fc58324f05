// libFuzzer target: the GPT reader over a disk whose pieces come from the
// fuzz input (see gpt_fuzz_image.h), at 512- or 4096-byte sectors. Besides
// what the sanitizers catch, every run must stay within the reader's read
// bounds and give a table that meets the rules it was accepted by.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpt_fuzz_image.h"
#include "partition/gpt_layout.h"
#include "partition/gpt_reader.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "GPT reader broke a rule: %s\n", what);
    std::abort();
}

#define GPT_CHECK(condition)   \
    do {                       \
        if (!(condition))      \
            Fail(#condition);  \
    } while (0)

// Well-formed UTF-8 with no surrogate code points: a lone surrogate in a
// name must have become U+FFFD.
bool IsValidUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (more > s.size() - 1 - i)
            return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        if (c == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0)
            return false;
        i += 1 + more;
    }
    return true;
}

bool HasNoteStartingWith(const GptPartition& p, const char* start)
{
    for (const std::string& note : p.problems)
        if (note.rfind(start, 0) == 0)
            return true;
    return false;
}

// Above this many partitions the pairwise overlap check would cost more
// than the run; the sweep in the reader is checked on the smaller tables.
constexpr std::size_t kPairwiseLimit = 128;

void CheckTable(const GptTable& t, const MemoryDisk& disk)
{
    const std::uint32_t unit = disk.SectorSize();
    GPT_CHECK(t.error.empty());
    GPT_CHECK(t.sectorSize == unit);
    GPT_CHECK(t.lastLba == disk.Length() / unit - 1);
    GPT_CHECK(t.firstUsable >= 2 && t.firstUsable <= t.lastUsable && t.lastUsable < t.lastLba);
    GPT_CHECK(t.entrySize >= kGptEntryMinSize && t.entrySize % kGptEntryMinSize == 0);
    GPT_CHECK(((t.entrySize / kGptEntryMinSize) & (t.entrySize / kGptEntryMinSize - 1)) == 0);
    GPT_CHECK(t.entryCount >= 1 && std::uint64_t{t.entryCount} * t.entrySize <= kGptMaxArrayBytes);
    GPT_CHECK(t.partitions.size() <= t.entryCount);
    std::uint32_t previous = 0;
    for (const GptPartition& p : t.partitions) {
        GPT_CHECK(p.index > previous && p.index <= t.entryCount);
        previous = p.index;
        GPT_CHECK(!IsZeroGuid(p.typeGuid));
        GPT_CHECK(IsValidUtf8(p.name));
        GPT_CHECK(p.name.size() <= 3 * kGptNameUnits);
        GPT_CHECK(HasNoteStartingWith(p, "last LBA") == (p.lastLba < p.firstLba));
        const bool outside = std::min(p.firstLba, p.lastLba) < t.firstUsable ||
                             std::max(p.firstLba, p.lastLba) > t.lastUsable;
        GPT_CHECK((HasNoteStartingWith(p, "runs past") || HasNoteStartingWith(p, "outside")) == outside);
        // A reversed partition is left out of the overlap sweep.
        GPT_CHECK(p.problems.size() <= 2);
    }
    if (t.partitions.size() <= kPairwiseLimit) {
        for (const GptPartition& p : t.partitions) {
            bool overlaps = false;
            for (const GptPartition& q : t.partitions)
                overlaps |= &p != &q && p.firstLba <= p.lastLba && q.firstLba <= q.lastLba &&
                            p.firstLba <= q.lastLba && q.firstLba <= p.lastLba;
            GPT_CHECK(HasNoteStartingWith(p, "overlaps") == overlaps);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryDisk disk;
    if (!DecodeGptFuzzDisk(data, size, disk))
        return 0;
    if (!disk.OpenPhysicalDrive(0))
        return 0;
    static const Sector kZeroMbr(kSectorSize);
    auto mbr = disk.Sectors().find(0);
    const std::uint8_t* mbrBytes = mbr == disk.Sectors().end() ? kZeroMbr.data() : mbr->second.data();

    GptTable t;
    const bool ok = ReadGptTable(disk, mbrBytes, disk.Length(), &t);

    // Two headers and two arrays at most, and no array beyond the cap.
    const std::uint32_t unit = disk.SectorSize();
    GPT_CHECK(disk.readCalls <= 4);
    GPT_CHECK(disk.bytesRead <= 2 * std::uint64_t{unit} + 2 * (kGptMaxArrayBytes + unit));
    if (ok) {
        CheckTable(t, disk);
    } else {
        GPT_CHECK(!t.error.empty());
        GPT_CHECK(t.partitions.empty());
    }
    // The reader bounds every read by the disk's length, so a memory disk,
    // whose reads fail only past its end, never has a sector it cannot read.
    GPT_CHECK(!t.readFailed && t.readWarnings.empty());
    GPT_CHECK(t.error.find("cannot be read") == std::string::npos);
    return 0;
}
