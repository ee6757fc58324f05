// Writes the whole-drive fuzzer's seed corpus: the sample disks, the hostile
// tables and the GPT layouts of the other fuzzers' seeds, each behind a
// prefix that lists it in one view (drive_fuzz_input.h).
//
//   make_drive_fuzz_seeds DIRECTORY
#include <cstdio>
#include <string>

#include "drive_fuzz_input.h"
#include "gpt_fuzz_image.h"
#include "hostile_disks.h"
#include "partition/image/demo_disk.h"
#include "partition/image/gpt_image.h"

namespace {

bool Save(const std::string& dir, const std::string& name, std::uint8_t flags, void (*build)(MemoryDisk&))
{
    MemoryDisk disk;
    build(disk);
    const std::string bytes = DriveFuzzPrefix(flags) + EncodeGptFuzzDisk(disk);
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A GPT of four entries behind a protective MBR, on 8192 sectors.
void FourEntryGpt(MemoryDisk& disk)
{
    GptImageLayout layout{.diskSectors = 8192, .entryCount = 128};
    ParseGuid("5C0E1D5A-1111-4222-8333-444455556666", &layout.diskGuid);
    for (std::uint32_t i = 0; i < 4; ++i) {
        GptEntryFields e{.slot = i, .firstLba = 256 + 1024ull * i, .lastLba = 256 + 1024ull * i + 1000,
                         .name = u"part"};
        ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &e.typeGuid);
        layout.entries.push_back(e);
    }
    WriteGptImage(MakeGptImage(layout), disk);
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
              Save(dir, "gpt-view", contents | kDriveFuzzGptView, FourEntryGpt);
    for (const HostileDisk& d : HostileDisks())
        ok = Save(dir, d.name, contents | (d.name[0] % 2 ? containers : 0), d.build) && ok;
    if (!ok)
        std::fprintf(stderr, "make_drive_fuzz_seeds: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
