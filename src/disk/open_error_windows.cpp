// Windows: the C library stops at the classic errno values, so "no disk"
// gets a value of its own above them and its own text, and a system error
// code one of kSystemErrorBase's, told in the system's own words.
#include "disk/open_error.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "base/utf16_text.h"
#include "disk/system_error_windows.h"

const int kNotADiskError = 0x4E44;

int SystemErrorValue(std::uint32_t code)
{
    return code <= 0xFFFF ? kSystemErrorBase + static_cast<int>(code) : EIO;
}

std::string SystemErrorText(std::uint32_t code)
{
    // Language 0: the user's language, else the system's, else English.
    // The width mask makes the message one line (its breaks become spaces).
    wchar_t text[512];
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                         FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                     nullptr, code, 0, text, sizeof text / sizeof text[0], nullptr);
    std::u16string wide(reinterpret_cast<const char16_t*>(text), n);
    while (!wide.empty() && (wide.back() == u' ' || wide.back() == u'\r' || wide.back() == u'\n'))
        wide.pop_back();
    // It goes into parentheses after what failed, as the C library's texts do.
    if (!wide.empty() && wide.back() == u'.')
        wide.pop_back();
    if (wide.empty())
        return "system error " + std::to_string(code);
    return Utf16ToUtf8(wide);
}

std::string OpenErrorText(int osError)
{
    if (osError == kNotADiskError)
        return "Not a disk or an image file";
    if (osError >= kSystemErrorBase)
        return SystemErrorText(static_cast<std::uint32_t>(osError - kSystemErrorBase));
    return std::strerror(osError);
}

const char* NoDiskAdvice(bool systemDrives)
{
    if (!systemDrives)
        return "";
    return "Reading a disk (\\\\.\\PhysicalDriveN) needs administrator rights. An image file opens with no "
           "rights beyond reading it: slicewatcher FILE.img";
}
