// printf-style formatting into a std::string of exactly the needed length.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Formats into a buffer on the stack, which holds nearly every text the
// program makes (a partition's details are some 250 bytes), so that a text
// costs one snprintf pass; a longer one is measured by that pass and written
// again into a string of its size. A format error (negative result) or an
// empty text gives "".
template <typename... Args>
std::string FormatText(const char* format, Args... args)
{
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    if (length <= 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string out(static_cast<std::size_t>(length), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}
