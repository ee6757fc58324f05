#include "disk/windows_paths.h"

#include <cctype>
#include <string>
#include <string_view>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Backslashed(std::string s)
{
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

// The text after a "\\.\" or "\\?\" prefix (either slash), or nothing when
// the path has no such prefix.
bool StripDevicePrefix(std::string_view path, std::string_view* rest)
{
    if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || (path[2] != '.' && path[2] != '?') ||
        !IsSeparator(path[3]))
        return false;
    *rest = path.substr(4);
    return true;
}

}  // namespace

bool IsReservedDeviceName(std::string_view path)
{
    std::size_t slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "C:NUL" names the device too: a drive letter does not change that.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        name.remove_prefix(2);
    // Windows ignores what follows the first dot, and trailing spaces and
    // dots, when it looks for these names; a colon after the name ("CON:",
    // "COM1:", or a stream name) names the device as well.
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    const std::string base = Lower(name);
    for (const char* reserved : {"con", "nul", "prn", "aux", "conin$", "conout$"}) {
        if (base == reserved)
            return true;
    }
    return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' &&
           base[3] <= '9';
}

bool IsPipePath(std::string_view path)
{
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]))
        return false;
    std::string_view rest;
    if (StripDevicePrefix(path, &rest)) {
        // "\\?\UNC\server\pipe\x" is "\\server\pipe\x" by another name, and
        // the object manager's own names reach the pipe and mailslot file
        // systems directly: "\\.\GLOBALROOT\Device\NamedPipe\x".
        const std::string name = Backslashed(Lower(rest));
        for (std::string_view device : {"globalroot\\device\\namedpipe", "globalroot\\device\\mailslot"}) {
            if (name.starts_with(device) && (name.size() == device.size() || name[device.size()] == '\\'))
                return true;
        }
        if (name.starts_with("unc\\"))
            return IsPipePath("\\\\" + std::string(rest.substr(4)));
    }
    // The second part of a UNC or device path: "pipe" or "mailslot" there is
    // the pipe file system of the local machine or of a server.
    rest = path.substr(2);
    std::size_t slash = rest.find_first_of("\\/");
    if (slash == std::string_view::npos)
        return false;
    rest.remove_prefix(slash + 1);
    std::string part = Lower(rest.substr(0, rest.find_first_of("\\/")));
    return part == "pipe" || part == "mailslot";
}

bool IsDevicePath(std::string_view path)
{
    std::string_view rest;
    if (!StripDevicePrefix(path, &rest) || rest.empty())
        return false;
    if (Lower(rest.substr(0, 11)) == "globalroot\\" || Lower(rest.substr(0, 11)) == "globalroot/")
        return true;
    return rest.find_first_of("\\/") == std::string_view::npos;
}

bool IsDriveOrVolumePath(std::string_view path)
{
    std::string_view rest;
    if (!StripDevicePrefix(path, &rest))
        return false;
    if (rest.size() == 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0])))
        return true;
    constexpr std::string_view kDrive = "physicaldrive";
    if (rest.size() <= kDrive.size() || Lower(rest.substr(0, kDrive.size())) != kDrive)
        return false;
    for (char c : rest.substr(kDrive.size())) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::u16string ExtendedLengthPath(std::u16string_view fullPath)
{
    constexpr std::size_t kMaxPath = 260;  // MAX_PATH, with its terminator
    auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    if (fullPath.size() < kMaxPath)
        return std::u16string(fullPath);
    // Already in the device namespace ("\\?\", "\\.\"): left as it is.
    if (fullPath.size() >= 4 && separator(fullPath[0]) && separator(fullPath[1]) &&
        (fullPath[2] == u'?' || fullPath[2] == u'.') && separator(fullPath[3]))
        return std::u16string(fullPath);
    std::u16string out;
    if (separator(fullPath[0]) && separator(fullPath[1])) {
        out = u"\\\\?\\UNC\\";  // \\server\share\... is \\?\UNC\server\share\...
        out.append(fullPath.substr(2));
    } else if (fullPath.size() >= 3 && fullPath[1] == u':' && separator(fullPath[2])) {
        out = u"\\\\?\\";
        out.append(fullPath);
    } else {
        return std::u16string(fullPath);  // not absolute: nothing to prefix
    }
    // Past the prefix nothing is normalised: every separator a backslash.
    for (char16_t& c : out)
        if (c == u'/')
            c = u'\\';
    return out;
}
