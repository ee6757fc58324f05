/*
 * Builds a whole GUID partition table as byte buffers from a layout, then copies it into a memory
 * disk. MakeGptImage works out where everything lies, fills the protective MBR, the entry array
 * and two header sectors, and seals the headers last, because their CRCs cover what was filled in
 * before. One entry array serves both headers. A caller may change bytes of the image and seal it
 * again before WriteGptImage places the parts, which follows each header's own array LBA rather
 * than the layout.
 */
#include "partition/image/gpt_image.h"

#include <algorithm>
#include <cstring>

#include "base/crc32.h"
#include "partition/image/table_image.h"

namespace {

// The array sgdisk writes is 16 KiB whatever the sector size: 32 sectors of
// 512 bytes, 4 of 4096.
std::uint64_t ArraySectors(const GptImageLayout& layout)
{
    // Widened to 64 bits before multiplying, and rounded up below so that a partly filled last
    // sector counts whole: 128 entries of 128 bytes are 16384 bytes, and 129 would take 33 sectors
    // of 512.
    const std::uint64_t bytes = std::uint64_t{layout.entryCount} * layout.entrySize;
    return (bytes + layout.sectorSize - 1) / layout.sectorSize;
}

std::vector<std::uint8_t> HeaderSector(const GptImageLayout& layout, std::uint64_t myLba, std::uint64_t alternateLba,
                                       std::uint64_t entriesLba, std::uint64_t firstUsable,
                                       std::uint64_t lastUsable)
{
    // Starting from zeros leaves both CRC fields and the rest of the sector zero; the CRCs stay so
    // until SealGptHeader runs.
    std::vector<std::uint8_t> sector(layout.sectorSize, 0);
    GptHeader& h = MutableHeaderAt(sector);
    std::memcpy(h.signature, kGptSignature, sizeof kGptSignature);
    WriteLe32(h.revision, kGptRevision1_0);
    WriteLe32(h.headerSize, kGptHeaderMinSize);
    WriteLe64(h.myLba, myLba);
    WriteLe64(h.alternateLba, alternateLba);
    WriteLe64(h.firstUsableLba, firstUsable);
    WriteLe64(h.lastUsableLba, lastUsable);
    std::memcpy(h.diskGuid, layout.diskGuid.data(), 16);
    WriteLe64(h.entriesLba, entriesLba);
    WriteLe32(h.entryCount, layout.entryCount);
    WriteLe32(h.entrySize, layout.entrySize);
    return sector;
}

// Copies bytes to a byte offset of the disk, sector by sector.
void WriteBytes(MemoryDisk& disk, std::uint64_t offset, const std::uint8_t* data, std::uint64_t size)
{
    const std::uint32_t unit = disk.SectorSize();
    while (size > 0) {
        // Only the first chunk can start inside a sector; later ones start at 0. With 512-byte
        // sectors, 600 bytes at offset 512 go as 512 into sector 1 and 88 into sector 2, whose
        // other bytes stay as they were.
        const std::uint64_t within = offset % unit;
        const std::uint64_t chunk = std::min<std::uint64_t>(size, unit - within);
        std::memcpy(disk.At(offset / unit).data() + within, data, chunk);
        offset += chunk, data += chunk, size -= chunk;
    }
}

void WriteArrayOf(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& entries,
                  MemoryDisk& disk)
{
    const GptHeader& h = HeaderAt(header.data());
    // The test below needs its order: once the LBA is known to be below this count, the
    // subtraction cannot wrap and the product stays within the disk's length.
    const std::uint64_t sectors = disk.Length() / disk.SectorSize();
    // Hostile headers may point anywhere; only an array that fits is
    // written, and a sector that is no header at all places none.
    if (!HasGptSignature(h) || EntriesLba(h) >= sectors || entries.size() > (sectors - EntriesLba(h)) * disk.SectorSize())
        return;
    WriteBytes(disk, EntriesLba(h) * disk.SectorSize(), entries.data(), entries.size());
}

}  // namespace

void WriteLe32(std::uint8_t out[4], std::uint32_t v)
{
    // Shifting, not copying, gives little-endian bytes on any host: 0x12345678 is stored as 78 56
    // 34 12.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void WriteLe64(std::uint8_t out[8], std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

GptHeader& MutableHeaderAt(std::vector<std::uint8_t>& sector)
{
    // A view into the vector, not a copy: the vector must hold at least a whole header, and
    // resizing it may leave the reference dangling.
    return *reinterpret_cast<GptHeader*>(sector.data());
}

GptEntry& MutableGptEntryAt(std::vector<std::uint8_t>& entries, std::uint64_t offset)
{
    // The offset is in bytes, so callers multiply the slot by the entry size; nothing here checks
    // it against the vector's end.
    return *reinterpret_cast<GptEntry*>(entries.data() + offset);
}

GptImage MakeGptImage(const GptImageLayout& layout)
{
    GptImage image;
    image.sectorSize = layout.sectorSize;
    image.diskSectors = layout.diskSectors;
    // With 2048 sectors of 512 bytes and the default array, last is 2047, the usable range 34 to
    // 2014, and the backup array fills 2015 to 2046.
    const std::uint64_t last = layout.diskSectors - 1;
    const std::uint64_t arraySectors = ArraySectors(layout);
    const std::uint64_t firstUsable = 2 + arraySectors;
    const std::uint64_t lastUsable = last - 1 - arraySectors;

    image.mbr = Sector(kSectorSize);
    // Sectors 1 to last are last sectors in number; the field has 32 bits, so a longer disk gets
    // 0xFFFFFFFF.
    const std::uint64_t protectiveCount = std::min<std::uint64_t>(last, 0xFFFFFFFFu);
    WriteEntry(image.mbr, 0,
               {.type = kTypeEfiGpt, .relativeSectors = 1,
                .sectorCount = static_cast<std::uint32_t>(protectiveCount), .absoluteStart = 1});
    WriteSignature(image.mbr);

    image.entries.assign(std::uint64_t{layout.entryCount} * layout.entrySize, 0);
    for (const GptEntryFields& e : layout.entries) {
        // A slot past the array is dropped without a word; writing it would run past the buffer.
        if (e.slot >= layout.entryCount)
            continue;
        GptEntry& out = MutableGptEntryAt(image.entries, std::uint64_t{e.slot} * layout.entrySize);
        std::memcpy(out.typeGuid, e.typeGuid.data(), 16);
        std::memcpy(out.partGuid, e.partGuid.data(), 16);
        WriteLe64(out.firstLba, e.firstLba);
        WriteLe64(out.lastLba, e.lastLba);
        WriteLe64(out.attributes, e.attributes);
        // Each code unit goes low byte first, and a name that fills the field gets no terminating
        // zero.
        for (std::size_t i = 0; i < e.name.size() && i < kGptNameUnits; ++i) {
            out.name[2 * i] = static_cast<std::uint8_t>(e.name[i]);
            out.name[2 * i + 1] = static_cast<std::uint8_t>(e.name[i] >> 8);
        }
    }

    image.primary = HeaderSector(layout, 1, last, 2, firstUsable, lastUsable);
    image.backup = HeaderSector(layout, last, 1, last - arraySectors, firstUsable, lastUsable);
    SealGptHeader(image.primary, image.entries);
    SealGptHeader(image.backup, image.entries);
    return image;
}

void SealGptHeader(std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& entries)
{
    GptHeader& h = MutableHeaderAt(header);
    // The header's count and size may have been changed by hand, so the CRC stops at the bytes
    // that exist.
    const std::uint64_t arrayBytes =
        std::min<std::uint64_t>(std::uint64_t{EntryCount(h)} * EntrySize(h), entries.size());
    // The array's CRC is a field of the header, so it must be in place before the header's own CRC
    // is taken.
    WriteLe32(h.entriesCrc, Crc32(entries.data(), arrayBytes));
    SealHeaderCrc(header);
}

void SealHeaderCrc(std::vector<std::uint8_t>& header)
{
    GptHeader& h = MutableHeaderAt(header);
    // The header's CRC is defined with its own field as zero; a value left from an earlier seal
    // would change the result.
    WriteLe32(h.headerCrc, 0);
    const std::uint64_t headerBytes = std::min<std::uint64_t>(HeaderSize(h), header.size());
    WriteLe32(h.headerCrc, Crc32(header.data(), headerBytes));
}

void WriteGptImage(const GptImage& image, MemoryDisk& disk)
{
    disk.SetSectorSize(image.sectorSize);
    disk.SetLength(image.diskSectors * image.sectorSize);
    // Arrays first: one that a hostile header places over the MBR or a
    // header does not hide them.
    WriteArrayOf(image.primary, image.entries, disk);
    // On a disk of two sectors the last LBA is 1, where the backup would overwrite the primary
    // header.
    if (image.diskSectors > 2)
        WriteArrayOf(image.backup, image.entries, disk);
    // The MBR buffer is kSectorSize bytes whatever the disk's sectors, so on larger ones it fills
    // only the front of sector 0.
    WriteBytes(disk, 0, image.mbr.data(), image.mbr.size());
    WriteBytes(disk, image.sectorSize, image.primary.data(), image.primary.size());
    if (image.diskSectors > 2)
        WriteBytes(disk, (image.diskSectors - 1) * image.sectorSize, image.backup.data(), image.backup.size());
}
