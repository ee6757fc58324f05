// The window's command line: slicewatcher [--gpt] [--sector-size N]
// [--demo | PATH...], with --screenshot FILE.png to write the window as a
// picture instead of showing it, --no-udisks, and --help and --version.
#pragma once

#include <string>

#include "drive/drive_args.h"

struct CommandLine : DriveArgs {
    std::string screenshotFile;  // empty: show the window
};

// False for a usage error, with the reason in *error.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error);

// The usage line, and the text that --help prints: each platform's own
// (window_help_linux.cpp, window_help_windows.cpp), since the ways to a
// whole disk differ.
extern const char* const kWindowUsage;
std::string WindowHelpText();

// The text that --version prints.
std::string WindowVersionText();
