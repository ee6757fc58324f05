// The listing of slicewatcher-list: every drive of the drive map, as text or
// as one JSON document, with each drive's errors on stderr.
#pragma once

#include <functional>
#include <string>
#include <string_view>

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
    // A check in Prometheus's text exposition format instead (see
    // prometheus_writer.h): written whole once every drive was read.
    bool prometheus = false;
};

// Takes the listing piece by piece, in order; false when it could not write
// a piece, which ends the listing there.
using ListingSink = std::function<bool(std::string_view)>;

// Reads every drive of DriveMap::Get() in the map's order and hands each
// drive's part of the listing to write as soon as that drive is read, so
// that only one drive is ever held in memory. True when every drive was read
// and every piece written. *findingBits, where given, gathers
// CheckStatusBits (check_texts.h) of every drive's findings.
bool ListDrives(const ListingOptions& options, const ListingSink& write, int* findingBits = nullptr);

// The same listing gathered into *out.
bool ListDrives(const ListingOptions& options, std::string* out, int* findingBits = nullptr);
