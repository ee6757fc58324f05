#include "disk/contents_probe.h"

// libblkid is loaded with dlopen the first time a partition is probed, not
// linked: loading it costs every run of the listing about half a
// millisecond, a third of a listing's time, and only the contents view
// needs it.
#include <blkid.h>
#include <cerrno>
#include <string>

#include "base/dos_code_page.h"
#include "disk/loaded_library.h"

namespace {

// The libblkid calls this file makes, looked up once.
#define BLKID_CALLS(X) \
    X(blkid_new_probe) \
    X(blkid_free_probe) \
    X(blkid_probe_set_device) \
    X(blkid_probe_set_sectorsize) \
    X(blkid_probe_enable_partitions) \
    X(blkid_probe_enable_topology) \
    X(blkid_probe_enable_superblocks) \
    X(blkid_probe_set_superblocks_flags) \
    X(blkid_probe_filter_superblocks_type) \
    X(blkid_do_safeprobe) \
    X(blkid_do_probe) \
    X(blkid_reset_probe) \
    X(blkid_probe_lookup_value)
struct Blkid {
    BLKID_CALLS(SW_DECLARE_CALL)
};

// The calls, or nullptr when libblkid is not installed. The library stays
// loaded for the rest of the run.
const Blkid* LoadBlkid()
{
    return LoadLibraryOnce<Blkid>("libblkid.so.1", [](auto& api, auto find) { BLKID_CALLS(SW_FIND_CALL) });
}

// How often a probe that a signal interrupted is made again.
constexpr int kProbeAttempts = 4;

// Set by ContentsProber::Probe before any call below runs.
const Blkid* lib = nullptr;

// The hardware RAID formats (firmware RAID of disk controllers) keep their
// metadata at the end of a whole disk. libblkid skips them on a partition
// device but not on a range of a whole-disk descriptor, where they only cost
// time and could never describe a partition; Linux software RAID
// (linux_raid_member) lives inside partitions and stays.
const char* kWholeDiskRaidTypes[] = {
    "adaptec_raid_member", "ddf_raid_member",   "hpt37x_raid_member",
    "hpt45x_raid_member",  "isw_raid_member",   "jmicron_raid_member",
    "lsi_mega_raid_member", "nvidia_raid_member", "promise_fasttrack_raid_member",
    "silicon_medley_raid_member", "via_raid_member", nullptr,
};

std::string Value(blkid_probe probe, const char* name)
{
    const char* data = nullptr;
    std::size_t size = 0;
    if (lib->blkid_probe_lookup_value(probe, name, &data, &size) != 0 || data == nullptr)
        return {};
    // The size counts the terminating zero.
    return std::string(data, size > 0 && data[size - 1] == '\0' ? size - 1 : size);
}

// What the probe looks for: superblocks only, with the values the listing
// shows, and no hardware RAID. libblkid keeps these across
// blkid_probe_set_device, so they are set once per probe.
bool SetUp(blkid_probe probe)
{
    lib->blkid_probe_enable_partitions(probe, 0);
    lib->blkid_probe_enable_topology(probe, 0);
    lib->blkid_probe_enable_superblocks(probe, 1);
    lib->blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_USAGE | BLKID_SUBLKS_VERSION |
                                                 BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    return lib->blkid_probe_filter_superblocks_type(probe, BLKID_FLTR_NOTIN, const_cast<char**>(kWholeDiskRaidTypes)) == 0;
}

// The probe pointed at [offset, offset + length). Setting the device resets
// the sector size, so it is given again for every range.
bool Aim(blkid_probe probe, int fd, std::uint32_t sectorSize, std::uint64_t offset, std::uint64_t length)
{
    if (lib->blkid_probe_set_device(probe, fd, static_cast<blkid_loff_t>(offset), static_cast<blkid_loff_t>(length)) != 0)
        return false;
    // An image file says nothing of its sector size: the unit it is read in.
    lib->blkid_probe_set_sectorsize(probe, sectorSize);
    return true;
}

// After an ambiguous safe probe: every kind that claims the range, probed
// one after another. A range holds few superblocks; the bound is a guard
// against a library that kept answering.
void CollectCandidates(blkid_probe probe, PartitionContents* out)
{
    lib->blkid_reset_probe(probe);
    for (int k = 0; k < 16 && lib->blkid_do_probe(probe) == 0; ++k) {
        std::string type = Value(probe, "TYPE");
        if (!type.empty())
            out->candidates.push_back(type);
    }
}

}  // namespace

ContentsProber::~ContentsProber()
{
    // A probe exists only where the library was loaded.
    if (probe != nullptr)
        lib->blkid_free_probe(static_cast<blkid_probe>(probe));
}

void ContentsProber::Probe(int fd, std::uint64_t diskBytes, std::uint32_t sectorSize, std::uint64_t offset,
                           std::uint64_t length, PartitionContents* out)
{
    *out = PartitionContents{};
    // Only what lies on the disk is probed.
    if (offset >= diskBytes || length == 0) {
        out->result = ContentsResult::None;
        return;
    }
    if (length > diskBytes - offset)
        length = diskBytes - offset;
    // Without the library this system has no way to tell.
    lib = LoadBlkid();
    if (lib == nullptr)
        return;
    if (probe == nullptr) {
        probe = lib->blkid_new_probe();
        if (probe == nullptr) {
            out->result = ContentsResult::Error;
            out->error = ENOMEM;
            return;
        }
    }
    auto* pr = static_cast<blkid_probe>(probe);
    errno = 0;
    if (!setUp)
        setUp = SetUp(pr);
    if (!setUp) {
        out->result = ContentsResult::Error;
        out->error = errno;
        return;
    }
    // A read that a signal interrupted fails the whole probe: it is probed
    // again from the start, a few times, as a sector read is read again.
    int rc = -1;
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
        errno = 0;
        if (!Aim(pr, fd, sectorSize, offset, length)) {
            out->result = ContentsResult::Error;
            out->error = errno;
            return;
        }
        errno = 0;
        rc = lib->blkid_do_safeprobe(pr);
        // libblkid gives -1 with errno set, or a failed read's -errno.
        if (rc != -EINTR && !(rc == -1 && errno == EINTR))
            break;
    }
    if (rc == 0) {
        out->result = ContentsResult::Found;
        out->type = Value(pr, "TYPE");
        out->usage = ContentsUsageName(Value(pr, "USAGE"));
        out->version = Value(pr, "VERSION");
        out->label = Value(pr, "LABEL");
        // libblkid hands a FAT label over as its raw bytes, in the DOS code
        // page it was written in; exFAT and NTFS keep theirs in UTF-16 and
        // come out in UTF-8 already.
        if (out->type == "vfat" || out->type == "msdos")
            out->label = CodePage437ToUtf8(out->label);
        out->uuid = Value(pr, "UUID");
    } else if (rc == 1) {
        out->result = ContentsResult::None;
    } else if (rc == -2) {
        out->result = ContentsResult::Ambiguous;
        CollectCandidates(pr, out);
    } else {
        out->result = ContentsResult::Error;
        out->error = rc < -2 ? -rc : errno;
    }
}
