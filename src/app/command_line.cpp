#include "app/command_line.h"

#include <cstring>

#include "app/version.h"
#include "disk/drive_map.h"

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error)
{
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (onlyPaths || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            out->paths.emplace_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            onlyPaths = true;
        } else if (std::strcmp(arg, "--demo") == 0) {
            out->demo = true;
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                *error = "--screenshot needs the name of the PNG file to write";
                return false;
            }
            out->screenshotFile = argv[++i];
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            out->help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            out->version = true;
        } else {
            *error = std::string("unknown option '") + arg + "'";
            return false;
        }
    }
    if (out->demo && !out->paths.empty()) {
        *error = "--demo takes no paths";
        return false;
    }
    if (out->paths.size() > static_cast<std::size_t>(kMaxDrives)) {
        *error = std::to_string(out->paths.size()) + " paths given, at most " +
                 std::to_string(kMaxDrives) + " drives are shown";
        return false;
    }
    return true;
}

std::string WindowHelpText()
{
    return std::string(kWindowUsage) +
           "\n\n"
           "Shows how each disk is partitioned: a bar of the partitions in the MBR and\n"
           "EBR chains of the chosen drive, a colour legend, and the details of the\n"
           "partition under the mouse pointer. Without PATH every whole disk of this\n"
           "machine is listed (reading them needs root or membership of the disk\n"
           "group); PATH may be an image file or a block device. Nothing is written.\n\n"
           "  --demo                the built-in sample disk\n"
           "  --screenshot FILE.png start without showing the window, represent the\n"
           "                        first drive, write the window as a PNG and exit\n"
           "  --help                this text\n"
           "  --version             the program's version\n";
}

std::string WindowVersionText()
{
    return std::string("slicewatcher ") + kVersionText + " (file version " + kFileVersion + ")\n";
}
