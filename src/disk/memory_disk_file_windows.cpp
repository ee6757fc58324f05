// Writing a disk held in memory into a file, on Windows: the file is made
// sparse first, so that the sample disk's 64 GiB cost only the sectors that
// hold anything, as holes do on Linux.
#include <algorithm>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "disk/memory_disk.h"

namespace {

// FSCTL_SET_SPARSE of <winioctl.h>: CTL_CODE(FILE_DEVICE_FILE_SYSTEM, 49,
// METHOD_BUFFERED, FILE_SPECIAL_ACCESS).
constexpr DWORD kSetSparse = 0x000900C4;

bool WriteAt(HANDLE h, std::uint64_t offset, const void* data, DWORD length)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD put = 0;
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && WriteFile(h, data, length, &put, nullptr) &&
           put == length;
}

}  // namespace

bool SaveMemoryDisk(const MemoryDisk& disk, int fd)
{
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // A file system without sparse files (FAT) still gets a right image,
    // only a slower and larger one.
    DWORD got = 0;
    DeviceIoControl(h, kSetSparse, nullptr, 0, nullptr, 0, &got, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(disk.Length());
    if (!SetFilePointerEx(h, end, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        return false;
    const std::uint64_t unit = disk.SectorSize();
    for (const auto& [sector, bytes] : disk.Sectors()) {
        // The map is ordered, so the first sector past the end ends the copy.
        if (sector >= (disk.Length() + unit - 1) / unit)
            break;
        std::uint64_t offset = sector * unit;
        std::uint64_t length = std::min<std::uint64_t>(unit, disk.Length() - offset);
        if (!WriteAt(h, offset, bytes.data(), static_cast<DWORD>(length)))
            return false;
    }
    return true;
}
