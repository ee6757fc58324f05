// The window's command line: slicewatcher [--gpt] [--sector-size N]
// [--demo | PATH...], with --screenshot FILE.png to write the window as a
// picture instead of showing it, --no-udisks, and --help and --version.
#pragma once

#include <string>

#include "app/drive_args.h"

struct CommandLine : DriveArgs {
    std::string screenshotFile;  // empty: show the window
};

inline constexpr const char* kWindowUsage =
    "usage: slicewatcher [--screenshot FILE.png] [--no-udisks] [--gpt] [--sector-size N] [--demo | PATH...]";

// False for a usage error, with the reason in *error.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error);

// The text that --help prints.
std::string WindowHelpText();

// The text that --version prints.
std::string WindowVersionText();
