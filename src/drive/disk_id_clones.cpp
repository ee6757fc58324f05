/*
 * Compares each drive's table identity with those of the drives added before it and reports the
 * first match. Drives that resolve to the same data are passed over, and a drive counts by its GPT
 * GUID or, lacking one, by its MBR signature. The result therefore depends on the order of the Add
 * calls: the first drive of a cloned pair gets no finding, the second one does.
 */
#include "drive/disk_id_clones.h"

#include <cinttypes>

#include "base/format_text.h"

namespace {

// Tries every pairing of device and backing file, so a loop device backed by disk.img matches
// disk.img listed by itself. Empty names never match; otherwise two drives with nothing known
// would pass for one.
bool SameData(const DiskIdOf& a, const DiskIdOf& b)
{
    auto same = [](const std::string& x, const std::string& y) { return !x.empty() && x == y; };
    return same(a.device, b.device) || same(a.backingFile, b.device) || same(a.device, b.backingFile) ||
           same(a.backingFile, b.backingFile);
}

// An all-zero GUID counts as none, which lets HasSignature fall back to the MBR signature.
bool HasGuid(const DiskIdOf& d)
{
    return d.gptDiskGuid && !IsZeroGuid(*d.gptDiskGuid);
}

// A signature of zero is the one no tool writes on purpose: it names no disk.
bool HasSignature(const DiskIdOf& d)
{
    return !HasGuid(d) && d.mbrSignature.value_or(0) != 0;
}

}  // namespace

std::vector<Finding> DiskIdClones::Add(const DiskIdOf& drive)
{
    std::vector<Finding> found;
    // Once a match is told, later ones are ignored: a third copy names drive 1 and not drive 2 as
    // well.
    bool guidTold = false, signatureTold = false;
    for (const DiskIdOf& earlier : seen_) {
        if (SameData(drive, earlier))
            continue;
        if (!guidTold && HasGuid(drive) && HasGuid(earlier) && *drive.gptDiskGuid == *earlier.gptDiskGuid) {
            guidTold = true;
            found.push_back(MakeFinding(
                FindingCode::DuplicateDiskId, std::nullopt,
                FormatText("the GPT disk GUID %s is also that of drive %d (%s): a clone made with dd? Booting "
                           "by PARTUUID may find the other disk's partitions",
                           FormatGuid(*drive.gptDiskGuid).c_str(), earlier.number, earlier.path.c_str())));
        }
        if (!signatureTold && HasSignature(drive) && HasSignature(earlier) &&
            *drive.mbrSignature == *earlier.mbrSignature) {
            signatureTold = true;
            found.push_back(MakeFinding(
                FindingCode::DuplicateDiskId, std::nullopt,
                FormatText("the MBR disk signature %08" PRIx32 " is also that of drive %d (%s): a clone made "
                           "with dd? Booting by PARTUUID may find the other disk's partitions",
                           *drive.mbrSignature, earlier.number, earlier.path.c_str())));
        }
    }
    // Stored after the loop so that the drive is not compared with itself, and stored even when it
    // matched.
    seen_.push_back(drive);
    return found;
}
