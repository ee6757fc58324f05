// Writing a disk held in memory into a file, on Windows: the file is made
// sparse first, so that the sample disk's 64 GiB cost only the sectors that
// hold anything, as holes do on Linux.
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
    return WriteImagePieces(disk, [h](std::uint64_t offset, const std::uint8_t* bytes, std::size_t length) {
        return WriteAt(h, offset, bytes, static_cast<DWORD>(length));
    });
}
