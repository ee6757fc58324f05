// Publishes a disk held in memory as a file on Windows, where there is no
// memfd: a sparse temporary file that the system deletes when this process
// ends, held open by it until then. Its path is what the backend opens.
#include "disk/memfd_image.h"

#include <fcntl.h>
#include <io.h>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/utf16_text.h"

bool PublishMemoryDisk(const MemoryDisk& disk, const char* label, DriveEntry* entry)
{
    wchar_t dir[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    DWORD dirLength = GetTempPathW(MAX_PATH + 1, dir);
    if (dirLength == 0 || dirLength > MAX_PATH || GetTempFileNameW(dir, L"swd", 0, name) == 0)
        return false;
    // Readers share writing and deleting with this handle; nobody else may
    // write to it.
    HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return false;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return false;
    }
    if (!SaveMemoryDisk(disk, fd)) {
        _close(fd);  // closes the handle, which deletes the file
        return false;
    }
    // The descriptor stays open, and the file with it, until the process ends.
    entry->path = label;
    entry->openPath = Utf16ToUtf8(reinterpret_cast<const char16_t*>(name), LoneSurrogates::Keep);
    // An image file has no sector size of its own: the disk's goes with it.
    entry->imageSectorSize = disk.SectorSize();
    return true;
}
