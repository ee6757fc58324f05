// Writes the fuzzer's seed corpus: well-formed layouts as partitioning tools
// make them, and one disk of each hostile kind, one file each.
//
//   make_fuzz_seeds DIRECTORY
#include <cstdio>
#include <string>

#include "fuzz_disk_image.h"
#include "hostile_disks.h"
#include "partition/image/demo_disk.h"
#include "partition/image/table_image.h"

namespace {

void EmptyTable(MemoryDisk& disk)
{
    disk.SetLength(1 << 20);
    WriteSignature(disk.At(0));
}

void FourPrimaries(MemoryDisk& disk)
{
    disk.SetLength(1ull << 30);
    Sector& mbr = disk.At(0);
    static constexpr std::uint8_t kTypes[] = {0x07, 0x83, 0x82, 0x0C};
    for (int i = 0; i < 4; ++i) {
        std::uint32_t start = 2048 + static_cast<std::uint32_t>(i) * 262144;
        WriteEntry(mbr, i, {.type = kTypes[i], .relativeSectors = start, .sectorCount = 260096,
                            .active = i == 0, .absoluteStart = start});
    }
    WriteSignature(mbr);
}

void LogicalChain(MemoryDisk& disk, std::uint8_t extendedType, int count)
{
    disk.SetLength(8ull << 30);
    static constexpr std::uint8_t kTypes[] = {0x83, 0x07, 0x82, 0x0B, 0x0C, 0x06};
    std::uint8_t types[64];
    std::uint32_t sizes[64];
    for (int k = 0; k < count; ++k) {
        types[k] = kTypes[k % 6];
        sizes[k] = 20480;
    }
    WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 204800,
                               .active = true, .absoluteStart = 2048});
    WriteLogicalChain(disk, 1, extendedType, 206848, 16000000, types, sizes, count);
}

void ChainOfThree(MemoryDisk& disk)
{
    LogicalChain(disk, 0x05, 3);
}

void ChainOfSixtyLba(MemoryDisk& disk)
{
    LogicalChain(disk, 0x0F, 60);
}

// Writes the disk that `build` makes; with a sector size of 4096, the same
// tables at the same sector numbers of a disk of 4096-byte sectors, its
// length grown to match (a partial last sector stays partial).
bool WriteSeed(const std::string& dir, const std::string& name, void (*build)(MemoryDisk&),
               std::uint32_t sectorSize = kSectorSize)
{
    MemoryDisk disk;
    build(disk);
    const std::uint64_t length = disk.Length();
    disk.SetSectorSize(sectorSize);
    disk.SetLength(length / kSectorSize * sectorSize + length % kSectorSize);
    std::string bytes = EncodeFuzzDisk(disk);
    std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != nullptr)
        ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = WriteSeed(dir, "empty_table", EmptyTable) && WriteSeed(dir, "four_primaries", FourPrimaries) &&
              WriteSeed(dir, "chain_of_three", ChainOfThree) &&
              WriteSeed(dir, "chain_of_sixty_lba", ChainOfSixtyLba) && WriteSeed(dir, "demo_disk", BuildDemoDisk);
    // Every hostile disk, and the same tables on 4096-byte sectors as many
    // disks of today have them.
    ok = WriteSeed(dir, "chain_of_three_4096", ChainOfThree, 4096) && ok;
    for (const HostileDisk& d : HostileDisks()) {
        ok = WriteSeed(dir, d.name, d.build) && ok;
        ok = WriteSeed(dir, std::string(d.name) + "_4096", d.build, 4096) && ok;
    }
    return ok ? 0 : 1;
}
