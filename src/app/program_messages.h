// The window program's own words to its user, apart from the window's
// boxes: --help, --version, usage errors, the paths that were not listed,
// a picture that was not written. On Linux they go to stdout and stderr.
// A Windows window program has neither when Explorer starts it: there they
// go to where its output was redirected, else to the console it was
// started from, else into a message box (program_messages_windows.cpp).
#pragma once

#include <string>

enum class MessageKind {
    Information,  // help, version: stdout, else a box
    Error,        // stderr, else an error box
    // An error that the window's own box names as well (a path that did not
    // open, when none did): stderr, never a box, so that it is told once.
    ErrorTheWindowTells,
    Note,  // a line for scripts (a picture written): stdout, never a box
};

// Whole lines, each ending in a line feed, in UTF-8. What goes into a box
// waits for FlushProgramMessages: each error a box of its own, the rest
// together in one.
void TellUser(MessageKind kind, const std::string& text);

// Shows the boxes that wait, if any: one for each error, then one for the
// rest. Nothing waits on Linux.
void FlushProgramMessages();
