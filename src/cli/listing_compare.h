// slicewatcher-list --compare: a listing saved with --json against the
// drives as they are now, drive by drive matched by what identifies the
// disk, partition by partition in bytes (so that a table copied to a disk of
// another sector size compares equal where its bytes do).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/json_reader.h"

// A drive of a listing, as far as a comparison needs it.
struct ListedPartition {
    std::uint64_t index = 0;
    std::uint64_t number = 0;  // as the texts name it: the GPT entry, the MBR record's place from 1
    std::string partGuid;  // GPT only; upper case
    std::uint64_t startByte = 0;
    std::uint64_t bytes = 0;
    std::string type;      // the GPT type GUID (upper case), or the MBR type as 0xNN
    std::string typeName;
    std::string name;      // GPT only
    std::string flags;     // the GPT attributes in hex, or "active" / "inactive"
};

struct ListedFinding {
    std::string code;
    std::string severity;
    std::optional<std::uint64_t> partition;  // the place in the drive's partitions array
    std::string text;
};

struct ListedDrive {
    std::string path;
    // The identity's keys, in the order drives are matched by; empty where
    // the listing has none (a zero MBR signature names no disk).
    std::string byId, wwn, serial, gptDiskGuid, mbrSignature;
    std::string transport;
    std::string identityPath;  // an image's absolute path
    std::string table;  // "mbr" or "gpt"
    std::string error;  // why it could not be read, or empty
    std::vector<ListedPartition> partitions;
    std::vector<ListedFinding> findings;
};

// The drives of a slicewatcher-list --json document. False, with *error
// naming the drive and key, for one that is not such a listing (or one of a
// schema version this program does not know).
bool ListedDrives(const JsonValue& document, std::vector<ListedDrive>* drives, std::string* error);

enum class ChangeKind {
    DriveNew, DriveGone, DriveUnreadable, Table,
    PartitionAdded, PartitionRemoved, Moved, Resized, Retyped, Renamed, Flags,
    FindingAppeared, FindingWent,
};
const char* ChangeKindName(ChangeKind kind);

struct Change {
    ChangeKind kind = ChangeKind::DriveNew;
    // The partition's index in the listing (now's; the saved one for what
    // was removed or went), and its number in the texts.
    std::optional<std::uint64_t> partition, number;
    std::string before, after;               // as the JSON document gives them
    std::optional<std::uint64_t> beforeNumber, afterNumber;  // bytes, where the change is in bytes
    std::string typeNameBefore, typeNameAfter;
    std::optional<ListedFinding> finding;
};

struct DriveComparison {
    std::string path;       // now; empty for a drive gone
    std::string savedPath;  // empty for a new drive
    std::string matchedBy;  // "byId", "wwn", "serial", "gptDiskGuid", "mbrSignature", "path", or empty
    std::vector<Change> changes;
};

// Exit status bits of --compare, beside those of --check (check_texts.h).
inline constexpr int kCompareChangedBit = 16;
inline constexpr int kCompareNewErrorBit = 32;

struct Comparison {
    std::vector<DriveComparison> drives;  // now's order, then the drives gone
    bool changed = false;
    // An error finding that the saved listing did not have, or a drive that
    // can no longer be read.
    bool newErrors = false;
    int StatusBits() const { return (changed ? kCompareChangedBit : 0) | (newErrors ? kCompareNewErrorBit : 0); }
};

Comparison CompareListings(const std::vector<ListedDrive>& saved, const std::vector<ListedDrive>& now);

// One line per change ("PATH: partition 2 resized from 1048576 to 2097152
// bytes"), or "PATH: no change" for a drive that has none.
std::string ComparisonText(const Comparison& comparison);

// The comparison as a JSON document (docs/slicewatcher-compare.schema.json).
std::string ComparisonJson(const Comparison& comparison, const std::string& savedFile);
