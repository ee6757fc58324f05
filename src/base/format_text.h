// printf-style formatting into a std::string of exactly the needed length.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Measures with a first snprintf pass, then writes into a string of that
// size. A format error (negative result) or an empty text gives "".
template <typename... Args>
std::string FormatText(const char* format, Args... args)
{
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}
