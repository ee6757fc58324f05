// The window program's messages on Linux: its standard output and error.
#include "app/program_messages.h"

#include <cstdio>

void TellUser(MessageKind kind, const std::string& text)
{
    const bool error = kind == MessageKind::Error || kind == MessageKind::ErrorTheWindowTells;
    std::fputs(text.c_str(), error ? stderr : stdout);
}

void FlushProgramMessages() { std::fflush(stdout); }
