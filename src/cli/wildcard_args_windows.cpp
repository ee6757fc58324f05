/*
 * Replaces wildcard arguments by the names found on disk, one argument at a time and in their
 * given order. HasWildcard picks the candidates, Matches lists and sorts the names, and
 * ExpandWildcards puts the folder back in front; an empty list means the argument is kept.
 */
#include "cli/wildcard_args_windows.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace {

bool HasWildcard(const std::u16string& arg)
{
    if (arg.empty() || arg[0] == u'-' || arg == u"/?")
        return false;
    // Only the last part counts: the ? of \\?\C:\... is never in it.
    const std::size_t lastPart = arg.find_last_of(u"\\/:");
    // For C:\a*\b.img the search starts at b.img, so a wildcard in a folder part does not count.
    const std::size_t start = lastPart == std::u16string::npos ? 0 : lastPart + 1;
    return arg.find_first_of(u"*?", start) != std::u16string::npos;
}

const wchar_t* Wide(const std::u16string& s)
{
    // Relies on wchar_t being 16 bits on Windows; the pointer lasts only as long as s is
    // unchanged.
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

// The names the pattern matches, sorted; none when it matches nothing.
std::vector<std::u16string> Matches(const std::u16string& pattern)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(Wide(pattern), &found);
    // Any failure, a missing folder included, looks like no match.
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name != u"." && name != u"..")
            names.push_back(name);
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        return _wcsicmp(Wide(a), Wide(b)) < 0;
    });
    return names;
}

}  // namespace

std::vector<std::u16string> ExpandWildcards(const std::vector<std::u16string>& args)
{
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::u16string& arg = args[i];
        std::vector<std::u16string> names;
        if (i > 0 && HasWildcard(arg))
            names = Matches(arg);
        if (names.empty()) {
            out.push_back(arg);
            continue;
        }
        const std::size_t lastPart = arg.find_last_of(u"\\/:");
        // cFileName carries no folder, so it is taken from the pattern: D:\img\*.vhd gives
        // D:\img\, and C:*.img gives C:.
        const std::u16string folder = lastPart == std::u16string::npos ? u"" : arg.substr(0, lastPart + 1);
        for (const std::u16string& name : names)
            out.push_back(folder + name);
    }
    return out;
}
