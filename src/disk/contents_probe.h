// Linux: what a byte range of an open disk holds, asked of libblkid on the
// descriptor the backend already holds, so that image files, loop devices,
// block devices and descriptors lent by udisks2 are probed alike and nothing
// else is opened. Only DiskSectorLinux calls it: the descriptor stays in the
// disk layer.
#pragma once

#include <cstdint>

#include "disk/partition_contents.h"

// Probes [offset, offset + length) of the disk open as fd, whose length is
// diskBytes and whose sectors are sectorSize bytes, for one superblock. The
// range is clipped to the disk: nothing past its end is read, and a range
// that starts there holds nothing. Sets out->result to Found, None,
// Ambiguous or Error.
void ProbeContentsOnDescriptor(int fd, std::uint64_t diskBytes, std::uint32_t sectorSize, std::uint64_t offset,
                               std::uint64_t length, PartitionContents* out);
