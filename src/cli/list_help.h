// The console tool's usage line and --help text: each platform's own
// (list_help_linux.cpp, list_help_windows.cpp), since the ways to a whole
// disk differ.
#pragma once

#include <string>

extern const char* const kListUsage;
std::string ListHelpText();
