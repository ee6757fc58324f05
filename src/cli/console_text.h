// The console tool's output, UTF-8 like every text of the program. Where a
// stream is a Windows console, the console takes UTF-16 (WriteConsoleW),
// so that any name shows as it is whatever the console's code page;
// everywhere else, a file, a pipe or a Linux terminal, the bytes go out as
// they are, and redirected output is the same on both platforms.
#pragma once

#include <cstdio>
#include <string_view>

#include "base/format_text.h"

// stdout or stderr.
void WriteText(std::FILE* stream, std::string_view text);

template <typename... Args>
void PrintText(std::FILE* stream, const char* format, Args... args)
{
    WriteText(stream, FormatText(format, args...));
}
