// Writes the GPT fuzzer's seed corpus: sound tables as sgdisk lays them out
// at both sector sizes, and a few that take the reader's other paths, one
// file each.
//
//   make_gpt_fuzz_seeds DIRECTORY
#include <cstdio>
#include <string>

#include "gpt_fuzz_image.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"

namespace {

GuidBytes Guid(const char* text)
{
    GuidBytes g{};
    ParseGuid(text, &g);
    return g;
}

GptImageLayout Layout(std::uint32_t unit, std::uint32_t count, std::uint32_t size)
{
    // The disk has 8192 sectors at either size, so it is 4 MiB with 512-byte sectors and 32 MiB
    // with 4096-byte ones.
    GptImageLayout layout{.sectorSize = unit, .diskSectors = 8192, .entryCount = count, .entrySize = size};
    layout.diskGuid = Guid("5C0E1D5A-1111-4222-8333-444455556666");
    const char* types[] = {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7",
                           "0FC63DAF-8483-4772-8E79-3D69D8477DE4", "0657FD6D-A4AB-43C4-84E5-0933C84B4F4F"};
    // Entries cover 1001 sectors each, 1024 apart: 256-1256, 1280-2280, 2304-3304 and 3328-4328.
    // They start past a 128 × 128 byte array, which takes 32 sectors of 512 bytes. The name's last
    // character needs a surrogate pair in UTF-16.
    for (std::uint32_t i = 0; i < 4 && i < count; ++i)
        layout.entries.push_back({.slot = i, .typeGuid = Guid(types[i]), .partGuid = Guid(types[3 - i]),
                                .firstLba = 256 + 1024ull * i, .lastLba = 256 + 1024ull * i + 1000,
                                .attributes = i == 0 ? 1ull : 0ull, .name = u"part \u00e9\U0001F600"});
    return layout;
}

bool Save(const std::string& dir, const char* name, const GptImage& image)
{
    MemoryDisk disk;
    WriteGptImage(image, disk);
    std::string bytes = EncodeGptFuzzDisk(disk);
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as a failure, since
    // buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gpt_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    // With &= the right side runs even when ok is already false, so one failed file does not stop
    // the others.
    ok &= Save(dir, "gpt-512", MakeGptImage(Layout(512, 128, 128)));
    ok &= Save(dir, "gpt-4096", MakeGptImage(Layout(4096, 128, 128)));
    ok &= Save(dir, "gpt-512-four-entries", MakeGptImage(Layout(512, 4, 128)));
    ok &= Save(dir, "gpt-4096-entry-size-512", MakeGptImage(Layout(4096, 8, 512)));

    GptImage backupOnly = MakeGptImage(Layout(512, 128, 128));
    // Zeroes the primary copy but keeps its size, so that only the backup can supply a table.
    backupOnly.primary.assign(backupOnly.primary.size(), 0);
    ok &= Save(dir, "gpt-512-backup-only", backupOnly);

    GptImage hybrid = MakeGptImage(Layout(4096, 128, 128));
    // Sectors 1280 to 2280 are 1001 sectors, the same range as the second GPT entry. The record
    // goes into slot 1 and leaves slot 0 as MakeGptImage made it.
    WriteEntry(hybrid.mbr, 1, {.type = 0x07, .relativeSectors = 1280, .sectorCount = 1001, .absoluteStart = 1280});
    ok &= Save(dir, "gpt-4096-hybrid", hybrid);
    if (!ok)
        std::fprintf(stderr, "make_gpt_fuzz_seeds: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
