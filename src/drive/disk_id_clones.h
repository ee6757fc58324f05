// Drives of one run that carry the same table identity: a GPT disk GUID or
// an MBR disk signature that another drive has too. A disk cloned with dd
// keeps both, and a system that boots by PARTUUID (built from them) may
// then mount the clone's partitions instead of its own. The lister reads
// and writes one drive at a time, so the identities seen so far are kept
// here and the finding goes to the later drive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "partition/finding.h"
#include "partition/gpt_guid.h"

// What tells one drive's table from another's, and where the drive is.
struct DiskIdOf {
    int number = 0;
    std::string path;  // as listed
    // The device node or image file it resolves to, and a loop device's
    // backing file: a drive listed twice, or a loop device beside its
    // image, is the same data and no clone. Empty where not known.
    std::string device;
    std::string backingFile;
    std::optional<GuidBytes> gptDiskGuid;
    // Compared only where the drive has no GPT disk GUID: behind a GPT the
    // MBR's signature names no partition.
    std::optional<std::uint32_t> mbrSignature;
};

class DiskIdClones {
public:
    // The duplicate-disk-id findings of a drive read after those seen so
    // far (one per identity it shares, naming the first drive that has it),
    // and then it is seen too.
    std::vector<Finding> Add(const DiskIdOf& drive);

private:
    std::vector<DiskIdOf> seen_;
};
