// The texts of a disk check, written once for slicewatcher-list --check and
// the window's Check Disk box: how many findings of each severity, and one
// line per finding ("  warning gpt-backup-misplaced: ...").
#pragma once

#include <string>
#include <vector>

#include "partition/finding.h"

// "no problems found", or "2 errors, 1 warning, 0 notes".
std::string FindingCountsText(const std::vector<Finding>& findings);

// "  SEVERITY CODE: TEXT": two spaces, the severity, the code, the text.
std::string FindingLine(const Finding& finding);

// The window's box: the counts line and the finding lines, one per line,
// as the listing prints them after the drive's path; or "No problems found.";
// then what could not be checked, a line each.
std::string CheckBoxText(const std::vector<Finding>& findings, const std::vector<std::string>& unchecked = {});

// The exit status bits of a check, this program's own (a mask as fsck's
// status is, with other meanings): 4 where a finding is an error, 8 where
// one is a warning. Notes add nothing.
inline constexpr int kCheckUnreadBit = 1;
inline constexpr int kCheckUsageBit = 2;
inline constexpr int kCheckErrorBit = 4;
inline constexpr int kCheckWarningBit = 8;
// Standard output could not take the output: 64 alone, in every mode. Apart
// from the check's bits and from those of comparing drives (16, 32).
inline constexpr int kOutputFailedStatus = 64;
int CheckStatusBits(const std::vector<Finding>& findings);
