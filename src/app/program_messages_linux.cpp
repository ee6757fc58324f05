// The window program's messages on Linux: its standard output and error.
#include "app/program_messages.h"

#include <cstdio>

#include <unistd.h>

void TellUser(MessageKind kind, const std::string& text)
{
    const bool error = kind == MessageKind::Error || kind == MessageKind::ErrorTheWindowTells;
    std::fputs(text.c_str(), error ? stderr : stdout);
}

void FlushProgramMessages() { std::fflush(stdout); }

void WarnOfRootWindow()
{
    if (geteuid() != 0)
        return;
    std::fputs("slicewatcher: do not run the window as root: it draws with root's rights on this display,\n"
               "  and no disk needs them (join the disk group, let udisks2 lend the disk, or open an image)\n",
               stderr);
}
