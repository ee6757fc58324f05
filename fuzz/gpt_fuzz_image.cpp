/*
 * Converts between fuzz bytes and a sparse memory disk. Decoding sets the sector size and length
 * first, because pieces are placed by sector, and seals headers only after the last piece, so that
 * the CRCs cover the final contents. Encoding sets no seal flag, so a disk's CRCs, right or wrong,
 * travel as ordinary bytes.
 */
#include "gpt_fuzz_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/crc32.h"
#include "partition/image/gpt_image.h"

namespace {

std::uint64_t Le(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

void PutLe(std::string& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// Makes the header at `lba` carry the CRCs of what it claims, as far as that
// can be read, whatever else is wrong with it. Reads through the device, so
// its read counter is put back afterwards.
void Seal(MemoryDisk& disk, std::uint64_t lba)
{
    const std::uint32_t unit = disk.SectorSize();
    const std::uint64_t reads = disk.readCalls, bytes = disk.bytesRead;
    std::vector<std::uint8_t> header(unit);
    if (disk.ReadSector(lba, header.data(), unit)) {
        GptHeader& h = MutableHeaderAt(header);
        const std::uint64_t arrayBytes = std::uint64_t{EntryCount(h)} * EntrySize(h);
        // The cap is tested before allocating, so a header claiming a huge array costs no memory.
        // Its array CRC then stays as it was, but the header is still sealed.
        if (arrayBytes <= kGptMaxArrayBytes) {
            std::vector<std::uint8_t> array(arrayBytes);
            if (disk.ReadSector(EntriesLba(h), array.data(), static_cast<std::uint32_t>(arrayBytes)))
                WriteLe32(h.entriesCrc, Crc32(array.data(), array.size()));
        }
        // Must follow the array CRC, which is itself part of the bytes the header CRC covers.
        SealHeaderCrc(header);
        std::memcpy(disk.At(lba).data(), header.data(), unit);
    }
    // The GPT reader's fuzz target allows at most four reads, so those made here must not count.
    disk.readCalls = reads, disk.bytesRead = bytes;
}

}  // namespace

bool DecodeGptFuzzDisk(const std::uint8_t* data, std::size_t size, MemoryDisk& disk)
{
    if (size < kGptFuzzHeaderSize)
        return false;
    const std::uint8_t flags = data[0];
    disk.SetSectorSize(flags & kGptFuzz4096 ? 4096 : 512);
    disk.SetLength(Le(data + 1, 8));
    const std::uint32_t unit = disk.SectorSize();
    for (std::size_t at = kGptFuzzHeaderSize; at + kGptFuzzRecordSize <= size; at += kGptFuzzRecordSize) {
        // With 4096-byte sectors, piece 9 starts at byte 4608, which is offset 512 in sector 1.
        const std::uint64_t offset = Le(data + at, 4) * kGptFuzzPiece;
        std::memcpy(disk.At(offset / unit).data() + offset % unit, data + at + 4, kGptFuzzPiece);
    }
    const bool opened = disk.OpenPhysicalDrive(0);
    const std::uint64_t sectors = disk.Length() / unit;
    // Needing two sectors keeps LBA 1 on the disk and stops sectors - 1 below from wrapping at
    // zero. A disk that does not open is left unsealed, yet decoding still succeeds.
    if (opened && flags & kGptFuzzSealPrimary && sectors > 1)
        Seal(disk, 1);
    if (opened && flags & kGptFuzzSealBackup && sectors > 1)
        Seal(disk, sectors - 1);
    disk.Close();
    return true;
}

std::string EncodeGptFuzzDisk(const MemoryDisk& disk)
{
    constexpr std::uint64_t kMaxPiece = 0xFFFFFFFF;
    std::string out;
    out.push_back(disk.SectorSize() == 4096 ? kGptFuzz4096 : 0);
    PutLe(out, disk.Length(), 8);
    static const std::uint8_t kZeros[kGptFuzzPiece] = {};
    for (const auto& [number, bytes] : disk.Sectors()) {
        // A 4096-byte sector yields up to eight records: sector 3 covers pieces 24 to 31.
        for (std::size_t within = 0; within < bytes.size(); within += kGptFuzzPiece) {
            const std::uint64_t piece = (number * disk.SectorSize() + within) / kGptFuzzPiece;
            if (piece > kMaxPiece || std::memcmp(bytes.data() + within, kZeros, kGptFuzzPiece) == 0)
                continue;
            PutLe(out, piece, 4);
            out.append(reinterpret_cast<const char*>(bytes.data()) + within, kGptFuzzPiece);
        }
    }
    return out;
}
