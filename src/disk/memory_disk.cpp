/*
 * Serves reads from an ordered map that stores only sectors someone asked At for, filling every
 * gap with zeros. Reads, length and geometry need a successful OpenPhysicalDrive first, while
 * building the disk and WriteImagePieces work on the map whether it is open or not. Partition
 * contents and mount points come from separate tables keyed by byte offset.
 */
#include "disk/memory_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

MemoryDisk::MemoryDisk(std::uint64_t lengthBytes, std::uint32_t unit) : length(lengthBytes)
{
    SetSectorSize(unit);
}

void MemoryDisk::SetSectorSize(std::uint32_t bytes)
{
    // The constructor relies on this too: a refused size leaves the member's default in place.
    if (!IsSectorSizeInRange(bytes))
        return;
    sectorSize = bytes;
    for (auto& [number, sector] : sectors)
        sector.resize(bytes);
}

Sector& MemoryDisk::At(std::uint64_t sector)
{
    // Builds a zeroed sector only where none is stored; a repeated call returns the bytes already
    // there.
    return sectors.try_emplace(sector, sectorSize).first->second;
}

bool MemoryDisk::OpenPhysicalDrive(int)
{
    open = !failOpen;
    return open;
}

bool MemoryDisk::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    ++readCalls;
    bytesRead += bytes;
    if (!open)
        return readError = EBADF, false;
    // Rounds down, so a partial last sector cannot be read: 1000 bytes in units of 512 give one
    // sector.
    std::uint64_t sectorCount = length / sectorSize;
    std::uint64_t needed = (static_cast<std::uint64_t>(bytes) + sectorSize - 1) / sectorSize;
    // The first test keeps the subtraction in the second from wrapping.
    if (sector >= sectorCount || needed > sectorCount - sector)
        return readError = kReadEndedEarly, false;
    // The first bad sector at or after the start decides, if the read reaches it.
    auto bad = readErrors.lower_bound(sector);
    // A read of 2 sectors from 10 fails for a bad sector 11 (1 < 2), not for 12.
    if (bad != readErrors.end() && bad->first - sector < needed)
        return readError = bad->second, false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t done = 0; done < bytes; ++sector) {
        std::uint32_t chunk = std::min(bytes - done, sectorSize);
        auto it = sectors.find(sector);
        if (it == sectors.end())
            std::memset(out + done, 0, chunk);
        else
            std::memcpy(out + done, it->second.data(), chunk);
        done += chunk;
    }
    return true;
}

bool MemoryDisk::GetLength(std::uint64_t* outBytes)
{
    if (!open || failLength)
        return false;
    *outBytes = length;
    return true;
}

bool MemoryDisk::GetGeometry(DISK_GEOMETRY* out)
{
    if (!open || failGeometry)
        return false;
    *out = MadeUpGeometry(length, 255, 63, sectorSize);
    return true;
}

bool WriteImagePieces(const MemoryDisk& disk, const ImagePieceWriter& write)
{
    const std::uint64_t unit = disk.SectorSize();
    for (const auto& [sector, bytes] : disk.Sectors()) {
        // The map is ordered, so the first sector past the end ends the copy.
        if (sector >= (disk.Length() + unit - 1) / unit)
            break;
        std::uint64_t offset = sector * unit;
        // With 1000 bytes and a unit of 512, sector 1 starts at 512 and gives 488 bytes.
        std::uint64_t length = std::min<std::uint64_t>(unit, disk.Length() - offset);
        if (!write(offset, bytes.data(), static_cast<std::size_t>(length)))
            return false;
    }
    return true;
}

void MemoryDisk::ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out)
{
    if (onProbe)
        onProbe(offset, length);
    *out = PartitionContents{};
    if (!contents)
        return;
    auto found = contents->find(offset);
    if (found == contents->end())
        out->result = ContentsResult::None;
    else
        *out = found->second;
}

bool MemoryDisk::GetMountPoints(std::uint64_t offset, std::uint64_t, std::vector<std::string>* out)
{
    auto found = mounts.find(offset);
    if (!kernelPartitions || found == mounts.end())
        return false;
    *out = found->second;
    return true;
}
