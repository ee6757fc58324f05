// The listing of slicewatcher-list: every drive of the drive map, as text or
// as one JSON document, with each drive's errors on stderr.
#pragma once

#include <string>

struct ListingOptions {
    bool json = false;
    bool containers = false;  // also extended containers and EBR links
    bool gpt = false;         // the GPT view of disks with a protective MBR
};

// Reads every drive of DriveMap::Get() in the map's order and puts the
// listing into *out. True when every drive was read.
bool ListDrives(const ListingOptions& options, std::string* out);
