#include "disk/contents_probe.h"

// libblkid is loaded with dlopen the first time a partition is probed, not
// linked: loading it costs every run of the listing about half a
// millisecond, a third of a listing's time, and only the contents view
// needs it.
#include <blkid.h>
#include <cerrno>
#include <string>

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

// Set by ProbeContentsOnDescriptor before any call below runs.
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

// The probe set up for superblocks only, over [offset, offset + length).
bool SetUp(blkid_probe probe, int fd, std::uint32_t sectorSize, std::uint64_t offset, std::uint64_t length)
{
    if (lib->blkid_probe_set_device(probe, fd, static_cast<blkid_loff_t>(offset), static_cast<blkid_loff_t>(length)) != 0)
        return false;
    // An image file says nothing of its sector size: the unit it is read in.
    lib->blkid_probe_set_sectorsize(probe, sectorSize);
    lib->blkid_probe_enable_partitions(probe, 0);
    lib->blkid_probe_enable_topology(probe, 0);
    lib->blkid_probe_enable_superblocks(probe, 1);
    lib->blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_USAGE | BLKID_SUBLKS_VERSION |
                                                 BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    return lib->blkid_probe_filter_superblocks_type(probe, BLKID_FLTR_NOTIN, const_cast<char**>(kWholeDiskRaidTypes)) == 0;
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

void ProbeContentsOnDescriptor(int fd, std::uint64_t diskBytes, std::uint32_t sectorSize, std::uint64_t offset,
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
    blkid_probe probe = lib->blkid_new_probe();
    if (probe == nullptr) {
        out->result = ContentsResult::Error;
        out->error = ENOMEM;
        return;
    }
    errno = 0;
    if (!SetUp(probe, fd, sectorSize, offset, length)) {
        out->result = ContentsResult::Error;
        out->error = errno;
        lib->blkid_free_probe(probe);
        return;
    }
    errno = 0;
    const int rc = lib->blkid_do_safeprobe(probe);
    if (rc == 0) {
        out->result = ContentsResult::Found;
        out->type = Value(probe, "TYPE");
        out->usage = ContentsUsageName(Value(probe, "USAGE"));
        out->version = Value(probe, "VERSION");
        out->label = Value(probe, "LABEL");
        out->uuid = Value(probe, "UUID");
    } else if (rc == 1) {
        out->result = ContentsResult::None;
    } else if (rc == -2) {
        out->result = ContentsResult::Ambiguous;
        CollectCandidates(probe, out);
    } else {
        out->result = ContentsResult::Error;
        out->error = errno;
    }
    lib->blkid_free_probe(probe);
}
