// The console tool's output on Windows: UTF-16 to a console, whose code
// page would garble UTF-8 bytes; the bytes as they are to a file or pipe.
#include "cli/console_text.h"

#include <io.h>
#include <windows.h>

#include <string>

#include "base/utf16_text.h"

void WriteText(std::FILE* stream, std::string_view text)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    // What the stream still holds goes first, so that lines keep their order.
    std::fflush(stream);
    const std::u16string wide = Utf8ToUtf16(text);
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}
