// The order in which a sorted list box or combo box keeps its strings:
// case-insensitive, character by character, so "Physical Disk 10" comes
// before "Physical Disk 2", as Windows sorts them.
#pragma once

#include <string>
#include <vector>

// Negative, zero or positive as a sorts before, with or after b.
int CompareListText(const std::string& a, const std::string& b);
// Where a new string goes: after every string that does not sort after it.
std::size_t SortedInsertPosition(const std::vector<std::string>& sorted, const std::string& text);
