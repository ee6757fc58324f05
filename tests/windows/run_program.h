// Runs a program as a child process for the Windows command-line tests:
// arguments in UTF-16 as Windows passes them, stdout and stderr captured,
// stdin at NUL so that nothing waits for input, and a deadline after which
// the child is ended, so that a hang fails the test.
#pragma once

#include <string>
#include <vector>

#include "support/text_lines.h"

struct ProgramRun {
    bool started = false;
    bool timedOut = false;
    unsigned long exitCode = 0;
    std::string out;  // bytes as written
    std::string err;
};

// args[0] is the program's path. Paths and texts are UTF-8.
bool RunProgram(const std::vector<std::string>& args, ProgramRun* run, unsigned long timeoutMs = 20000);

// The Windows path of a file of this machine's Unix file system, through
// Wine's drive Z: ("/tmp/x" is "Z:\tmp\x"); Windows paths pass unchanged.
std::string WindowsPath(const std::string& path);

