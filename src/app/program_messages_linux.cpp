// The window program's messages on Linux: its standard output and error.
#include "app/program_messages.h"

#include <cstdio>

void TellUser(MessageKind kind, const std::string& text)
{
    std::fputs(text.c_str(), kind == MessageKind::Error ? stderr : stdout);
}

void FlushProgramMessages() { std::fflush(stdout); }
