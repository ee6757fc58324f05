// Publishes a disk held in memory as a file that the Linux backend opens like
// any image: a sealed-off anonymous memory file (memfd) that holds only the
// sectors that were written, the rest being a hole that reads as zeros.
#pragma once

#include "disk/drive_map.h"
#include "disk/memory_disk.h"

// Fills entry with the shown path `label` and an open path under
// /proc/self/fd. The file lives until the process ends. False on failure.
bool PublishMemoryDisk(const MemoryDisk& disk, const char* label, DriveEntry* entry);
