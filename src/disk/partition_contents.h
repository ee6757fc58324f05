// What a partition holds, as the system's own probing finds it: a file
// system, a swap area, an encrypted container, a RAID member... and where it
// is mounted. The disk backends answer it for a byte range of the disk they
// hold open (DiskSectorRW::ProbeContents), so that nothing above the disk
// layer sees how.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ContentsResult {
    Unknown,    // this platform has no way to tell
    Found,      // one kind of contents, described by the fields below
    None,       // the probe found nothing it knows
    Ambiguous,  // more than one kind claims the range: reported, not guessed
    Error,      // the range could not be read
};

struct PartitionContents {
    ContentsResult result = ContentsResult::Unknown;
    std::string type;     // "ext4", "vfat", "swap", "crypto_LUKS"...
    std::string usage;    // "filesystem", "crypto", "raid" or "other"; empty where unknown
    std::string version;  // empty where unknown
    std::string label;    // empty where there is none
    std::string uuid;     // empty where there is none
    // None: the partition table the range holds instead ("dos", "gpt"...),
    // where it holds one.
    std::string partitionTable;
    // Ambiguous: the kinds that claim the range, as far as the probe names them.
    std::vector<std::string> candidates;
    // Error: an errno value, or 0 where the probe does not say.
    int error = 0;
    // Every place the partition is mounted, "[SWAP]" for active swap.
    std::vector<std::string> mounts;
};

// The names usage takes: what a probe's own word for it becomes.
std::string ContentsUsageName(const std::string& probeUsage);
