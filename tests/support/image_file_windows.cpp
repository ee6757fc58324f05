// Image files for the tests on Windows: the path is UTF-8, as everywhere in
// the program, and opened in UTF-16, so that any name works.
#include "support/image_file.h"

#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/utf16_text.h"

bool WriteImageFile(const MemoryDisk& disk, const std::string& path)
{
    std::u16string wide = Utf8ToUtf16(path);
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return false;
    }
    bool ok = SaveMemoryDisk(disk, fd);
    return _close(fd) == 0 && ok;
}
