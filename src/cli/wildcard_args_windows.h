// The console tool's wildcards on Windows. The shell hands "*.img" over as
// it is typed; each console program expands it itself, as the C runtime's
// startup code does when asked to: the pattern's last part (after the last
// \, / or :) matched against the names in its folder.
#pragma once

#include <string>
#include <vector>

// Every argument after the program's name that is no option and has a * or
// ? in its last part becomes the names it matches, files and folders alike
// (not . and ..), each after the folder part as written, in the order of
// their names with case ignored; an argument that matches nothing stays as
// it is. "/?" (help) stays, and so does the ? of a \\?\ or \\.\ prefix.
std::vector<std::u16string> ExpandWildcards(const std::vector<std::u16string>& args);
