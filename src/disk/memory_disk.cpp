#include "disk/memory_disk.h"

#include <algorithm>
#include <cstring>

bool MemoryDisk::OpenPhysicalDrive(int)
{
    open = !failOpen;
    return open;
}

bool MemoryDisk::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    ++readCalls;
    if (!open)
        return false;
    std::uint64_t sectorCount = length / kSectorSize;
    std::uint64_t needed = (static_cast<std::uint64_t>(bytes) + kSectorSize - 1) / kSectorSize;
    if (sector >= sectorCount || needed > sectorCount - sector)
        return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t done = 0; done < bytes; ++sector) {
        std::uint32_t chunk = bytes - done < kSectorSize ? bytes - done : kSectorSize;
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
    *out = MadeUpGeometry(length);
    return true;
}
