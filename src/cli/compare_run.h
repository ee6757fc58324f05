// slicewatcher-list --compare SAVED.json: reads the saved listing, then the
// drives of the drive map now, and writes what changed between them.
#pragma once

#include <string>

struct CompareRequest {
    std::string savedFile;
    bool json = false;  // the changes as a JSON document instead of lines
    bool gpt = false;   // --gpt was given
    bool containers = false;  // --containers: the extended partitions are compared too
    bool exitZero = false;
};

// The exit status: 2 for a saved listing that cannot be read or is not
// one (the reason on stderr); else 1 where a drive was not read whole,
// kCompareChangedBit for any change, kCompareNewErrorBit for a new error.
int RunCompare(const CompareRequest& request);
