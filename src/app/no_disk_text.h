// The words of the window that opened no disk: why each drive did not open,
// what would open one, and the offer of the sample disk instead.
#pragma once

#include <string>
#include <vector>

// reasons holds one "PATH: REASON" line per drive that did not open; none
// when the machine has no disk at all. systemDrives: the drives were the
// machine's own, not paths the user named (NoDiskAdvice).
std::string NoDiskText(const std::vector<std::string>& reasons, bool systemDrives);
