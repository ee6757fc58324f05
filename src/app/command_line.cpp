#include "app/command_line.h"

#include <cstring>

#include "base/version.h"

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error)
{
    auto screenshot = [out](int count, const char* const* args, int i, std::string* why) {
        if (std::strcmp(args[i], "--screenshot") != 0)
            return 0;
        if (i + 1 >= count || args[i + 1][0] == '\0') {
            *why = "--screenshot needs the name of the PNG file to write";
            return -1;
        }
        out->screenshotFile = args[i + 1];
        return 2;
    };
    // A file manager hands the window every file chosen: the first ones
    // become the drives, and the window says which were left out.
    out->leaveOutExtraPaths = true;
    return ParseDriveArgs(argc, argv, screenshot, out, error);
}

std::string WindowVersionText()
{
    return std::string("slicewatcher ") + kVersionText + " (file version " + kFileVersion + ")\n";
}
