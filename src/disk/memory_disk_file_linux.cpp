// Writing a disk held in memory into a file, on Linux: holes stay holes.
#include <algorithm>
#include <unistd.h>

#include "disk/memory_disk.h"

bool SaveMemoryDisk(const MemoryDisk& disk, int fd)
{
    if (ftruncate(fd, static_cast<off_t>(disk.Length())) != 0)
        return false;
    const std::uint64_t unit = disk.SectorSize();
    for (const auto& [sector, bytes] : disk.Sectors()) {
        // The map is ordered, so the first sector past the end ends the copy.
        if (sector >= (disk.Length() + unit - 1) / unit)
            break;
        std::uint64_t offset = sector * unit;
        std::uint64_t length = std::min<std::uint64_t>(unit, disk.Length() - offset);
        if (pwrite(fd, bytes.data(), length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length))
            return false;
    }
    return true;
}
