// Tables written for another sector size than the one a disk is read with:
// the same bytes as a USB enclosure shows them, 512-byte sectors over a
// table made for 4096 and the other way round.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"
#include "partition/sector_size_probe.h"

namespace {

// The same bytes in sectors of `unit` bytes.
using Disk = std::unique_ptr<MemoryDisk>;

Disk Reunit(const Disk& from, std::uint32_t unit)
{
    auto to = std::make_unique<MemoryDisk>(from->Length(), unit);
    for (const auto& [sector, bytes] : from->Sectors()) {
        const std::uint64_t offset = sector * from->SectorSize();
        for (std::uint64_t done = 0; done < bytes.size();) {
            const std::uint64_t at = offset + done;
            Sector& target = to->At(at / unit);
            const std::uint64_t skip = at % unit;
            const std::uint64_t n = std::min<std::uint64_t>(unit - skip, bytes.size() - done);
            std::memcpy(target.data() + skip, bytes.data() + done, n);
            done += n;
        }
    }
    return to;
}

Disk GptDisk(std::uint32_t unit)
{
    GptImageLayout layout;
    layout.sectorSize = unit;
    layout.diskSectors = (64ull << 20) / unit;
    GuidBytes type{};
    EXPECT_TRUE(ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &type));
    layout.entries = {{.slot = 0, .typeGuid = type, .firstLba = (1 << 20) / unit, .lastLba = (8 << 20) / unit, .name = {}}};
    auto disk = std::make_unique<MemoryDisk>();
    WriteGptImage(MakeGptImage(layout), *disk);
    return disk;
}

// 64 MiB with an extended partition of two logical ones (MiB-aligned in
// the disk's own sectors), or with one primary partition alone.
Disk MbrDisk(std::uint32_t unit, bool logicals)
{
    auto owned = std::make_unique<MemoryDisk>(64 << 20, unit);
    MemoryDisk& disk = *owned;
    const std::uint32_t mib = (1 << 20) / unit;
    WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = mib, .sectorCount = 8 * mib, .absoluteStart = mib});
    WriteSignature(disk.At(0));
    if (logicals) {
        const std::uint8_t types[] = {0x83, 0x82};
        const std::uint32_t sizes[] = {4 * mib, 4 * mib};
        WriteLogicalChain(disk, 1, kTypeExtendedLba, 16 * mib, 40 * mib, types, sizes, 2);
    }
    return owned;
}

std::uint32_t Probe(const Disk& disk)
{
    EXPECT_TRUE(disk->OpenPhysicalDrive(0));
    return FindTableSectorSize(*disk);
}

TEST(SectorSizeProbe, FindsTheSizeATableWasWrittenFor)
{
    struct Case {
        const char* what;
        Disk disk;
        std::uint32_t found;
    } cases[] = {
        {"a GPT read at its own 512", GptDisk(512), 0},
        {"a GPT read at its own 4096", GptDisk(4096), 0},
        {"a GPT for 4096 read at 512", Reunit(GptDisk(4096), 512), 4096},
        {"a GPT for 512 read at 4096", Reunit(GptDisk(512), 4096), 512},
        {"an MBR with logical partitions at its own 512", MbrDisk(512, true), 0},
        {"an MBR with logical partitions for 4096 read at 512", Reunit(MbrDisk(4096, true), 512), 4096},
        {"an MBR for 512 read at 4096: its entries end past the disk", Reunit(MbrDisk(512, false), 4096), 512},
        // Primary partitions for 4096 all lie within the disk at 512: the
        // table reads, wrongly but consistently, and nothing tells.
        {"primary partitions alone for 4096 read at 512", Reunit(MbrDisk(4096, false), 512), 0},
    };
    for (Case& c : cases)
        EXPECT_EQ(Probe(c.disk), c.found) << c.what;
}

// A read the probe needs that fails gives no size, and says why: a GPT
// header at 4096 that cannot be read is not a header that is not there.
TEST(SectorSizeProbe, AFailedReadIsNoAnswer)
{
    struct Case {
        const char* what;
        Disk disk;
        std::uint64_t badSector;
    } cases[] = {
        {"the GPT header at 4096", Reunit(GptDisk(4096), 512), 8},
        {"an EBR at 4096", Reunit(MbrDisk(4096, true), 512), 16 * 256 * 8},
        {"sector 0", Reunit(GptDisk(4096), 512), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.disk->readErrors[c.badSector] = EIO;
        ASSERT_TRUE(c.disk->OpenPhysicalDrive(0));
        int why = 0;
        EXPECT_EQ(FindTableSectorSize(*c.disk, &why), 0u);
        EXPECT_EQ(why, EIO);
    }
    const Finding f = SectorSizeUnreadable(EIO);
    EXPECT_EQ(f.code, FindingCode::SectorSizeUnreadable);
    EXPECT_EQ(f.text, "whether the partition table was written for another sector size could not be told "
                      "(Input/output error)");
}

TEST(SectorSizeProbe, TheFindingSaysHowToReadTheImage)
{
    const Finding f = SectorSizeMismatch(4096);
    EXPECT_EQ(f.code, FindingCode::SectorSizeMismatch);
    EXPECT_EQ(f.severity, FindingSeverity::Error);
    EXPECT_EQ(f.text, "the partition table was written for 4096-byte sectors; read the image with --sector-size 4096");
}

// The view reads any byte range through the device's own whole sectors.
TEST(SectorSizeProbe, AResizedViewReadsTheSameBytes)
{
    MemoryDisk disk(1 << 20, 4096);
    for (int i = 0; i < 4096; ++i)
        disk.At(1)[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(disk.OpenPhysicalDrive(0));
    ResizedSectorView view(disk, 512);
    std::uint8_t buffer[1024];
    ASSERT_TRUE(view.ReadSector(9, buffer, sizeof buffer));  // bytes 4608..5631
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(buffer[i], static_cast<std::uint8_t>((512 + i) * 7)) << i;
    EXPECT_EQ(view.GetSectorSize(), 512u);
    EXPECT_FALSE(view.ReadSector(2047, buffer, sizeof buffer));  // runs past the end
}

}  // namespace
