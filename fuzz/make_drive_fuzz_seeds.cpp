// Writes the whole-drive fuzzer's seed corpus: the sample disks, the hostile
// tables and the GPT layouts of the other fuzzers' seeds, each behind a
// prefix that lists it in one view (drive_fuzz_input.h).
//
//   make_drive_fuzz_seeds DIRECTORY
#include <algorithm>
#include <cstdio>
#include <string>

#include "drive_fuzz_input.h"
#include "gpt_fuzz_image.h"
#include "hostile_disks.h"
#include "partition/image/demo_disk.h"
#include "partition/image/gpt_image.h"

namespace {

// With readAt512, a disk built of 4096-byte sectors is read in 512-byte
// ones: tables written for another sector size, which the sector-size
// probe is to find.
bool Save(const std::string& dir, const std::string& name, std::uint8_t flags, void (*build)(MemoryDisk&),
          bool readAt512 = false)
{
    MemoryDisk disk;
    build(disk);
    std::string bytes = DriveFuzzPrefix(flags) + EncodeGptFuzzDisk(disk);
    if (readAt512)
        bytes[kDriveFuzzPrefixSize] = static_cast<char>(bytes[kDriveFuzzPrefixSize] & ~kGptFuzz4096);
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A GPT of four entries behind a protective MBR, on 8192 sectors of 512 or
// 4096 bytes.
void FourEntryGptOf(MemoryDisk& disk, std::uint32_t unit)
{
    GptImageLayout layout{.sectorSize = unit, .diskSectors = 8192, .entryCount = 128};
    ParseGuid("5C0E1D5A-1111-4222-8333-444455556666", &layout.diskGuid);
    for (std::uint32_t i = 0; i < 4; ++i) {
        GptEntryFields e{.slot = i, .firstLba = 256 + 1024ull * i, .lastLba = 256 + 1024ull * i + 1000,
                         .name = u"part"};
        ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &e.typeGuid);
        layout.entries.push_back(e);
    }
    WriteGptImage(MakeGptImage(layout), disk);
}

void FourEntryGpt(MemoryDisk& disk)
{
    FourEntryGptOf(disk, 512);
}

void FourEntryGpt4096(MemoryDisk& disk)
{
    FourEntryGptOf(disk, 4096);
}

// The sample disk's tables on 4096-byte sectors.
void Demo4096(MemoryDisk& disk)
{
    MemoryDisk built;
    BuildDemoDisk(built);
    disk.SetSectorSize(4096);
    disk.SetLength(built.Length() * 8);
    for (const auto& [sector, bytes] : built.Sectors())
        std::copy(bytes.data(), bytes.data() + bytes.size(), disk.At(sector).data());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_drive_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::uint8_t contents = kDriveFuzzContents, containers = kDriveFuzzContainers;
    bool ok = Save(dir, "demo", contents, BuildDemoDisk) && Save(dir, "demo-containers", contents | containers, BuildDemoDisk) &&
              Save(dir, "demo-gpt", contents | kDriveFuzzGptView, BuildGptDemoDisk) &&
              Save(dir, "gpt-mbr-view", contents | kDriveFuzzKernelView, FourEntryGpt) &&
              Save(dir, "gpt-view", contents | kDriveFuzzGptView, FourEntryGpt) &&
              Save(dir, "gpt-4096-read-at-512", contents, FourEntryGpt4096, true) &&
              Save(dir, "demo-4096-read-at-512", contents, Demo4096, true);
    for (const HostileDisk& d : HostileDisks())
        ok = Save(dir, d.name, contents | (d.name[0] % 2 ? containers : 0), d.build) && ok;
    if (!ok)
        std::fprintf(stderr, "make_drive_fuzz_seeds: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
