// Writing a disk held in memory into a file, on Linux: holes stay holes.
#include <unistd.h>

#include "disk/memory_disk.h"

bool SaveMemoryDisk(const MemoryDisk& disk, int fd)
{
    if (ftruncate(fd, static_cast<off_t>(disk.Length())) != 0)
        return false;
    return WriteImagePieces(disk, [fd](std::uint64_t offset, const std::uint8_t* bytes, std::size_t length) {
        return pwrite(fd, bytes, length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length);
    });
}
