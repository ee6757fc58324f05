// The listing of slicewatcher-list: every drive of the drive map, as text or
// as one JSON document, with each drive's errors on stderr.
#pragma once

#include <string>

struct ListingOptions {
    bool json = false;
    bool containers = false;  // also extended containers and EBR links
    bool gpt = false;         // the GPT view of disks with a protective MBR
    // The contents view: each partition's details gain what it holds and
    // where it is mounted, and the gaps of unallocated space are listed
    // among the partitions (JSON: "contents", "contentsError", "free").
    bool contents = false;
    // Instead of the text listing, each drive's findings: "PATH: no problems
    // found", or the counts and a line per finding. A drive that could not
    // be read says "PATH: could not be read" (why goes to stderr). With
    // json, the JSON listing.
    bool check = false;
};

// Reads every drive of DriveMap::Get() in the map's order and puts the
// listing into *out. True when every drive was read. *findingBits, where
// given, gathers CheckStatusBits (check_texts.h) of every drive's findings.
bool ListDrives(const ListingOptions& options, std::string* out, int* findingBits = nullptr);
