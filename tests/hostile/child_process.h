// Runs a program as a child process for the command-line tests: its output
// captured, stdin at /dev/null so that nothing can wait for input, and a
// deadline after which it is killed, so that a hang fails the test.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "support/text_lines.h"

struct ChildOptions {
    std::vector<std::string> argv;  // argv[0] is the program; searched in PATH without a slash
    std::vector<std::string> env;   // "NAME=value" entries that replace or add to our environment
    int timeoutSeconds = 20;
    // Run as this user and group instead (only root may ask); -1 keeps ours.
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
};

struct ChildResult {
    bool started = false;   // the fork succeeded (exec failures exit with 127)
    bool timedOut = false;  // killed at the deadline
    int exitStatus = -1;    // the exit status, or -1 when a signal ended it
    int signal = 0;         // the signal that ended it, if any
    std::string out;
    std::string err;
};

// Runs the child to its end (or its deadline). False when it could not be
// started at all.
bool RunChild(const ChildOptions& options, ChildResult* result);

