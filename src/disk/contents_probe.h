// Linux: what a byte range of an open disk holds, asked of libblkid on the
// descriptor the backend already holds, so that image files, loop devices,
// block devices and descriptors lent by udisks2 are probed alike and nothing
// else is opened. Only DiskSectorLinux uses it: the descriptor stays in the
// disk layer.
#pragma once

#include <cstdint>

#include "disk/partition_contents.h"

// One libblkid probe, made on first use and kept for every range of the
// disk that is open: a listing probes each partition of a disk in turn, and
// making, setting up and freeing a probe per partition repeated work that
// the next range needs again.
class ContentsProber {
public:
    ContentsProber() = default;
    ContentsProber(const ContentsProber&) = delete;
    ContentsProber& operator=(const ContentsProber&) = delete;
    ~ContentsProber();

    // Probes [offset, offset + length) of the disk open as fd, whose length
    // is diskBytes and whose sectors are sectorSize bytes, for one
    // superblock. The range is clipped to the disk: nothing past its end is
    // read, and a range that starts there holds nothing. Sets out->result
    // to Found, None, Ambiguous or Error. A probe whose read was
    // interrupted (EINTR) is made again. libblkid takes a read that comes
    // back short for a superblock that is not there: the caller tells the
    // two apart (DiskSectorLinux::ProbeContents reads the range's ends).
    void Probe(int fd, std::uint64_t diskBytes, std::uint32_t sectorSize, std::uint64_t offset, std::uint64_t length,
               PartitionContents* out);

private:
    // A blkid_probe, kept opaque so that no user of this header sees
    // libblkid's.
    void* probe = nullptr;
    // False until the probe has been told what to look for.
    bool setUp = false;
};
