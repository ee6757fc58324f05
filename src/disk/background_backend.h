// The backend for a disk read on a worker thread of a program that may end
// while the read still hangs (a disk spinning up, a failing disk): one that
// the program can leave behind, waiting, without waiting for it itself.
#pragma once

#include <memory>

#include "disk/disk_sector_rw.h"

// Closed, like MakeDefaultBackend's. On Linux the platform's backend reads
// through a child process (reader_child_disk.h); on Windows the platform's
// backend itself serves, as ending a process ends its threads whatever they
// wait for. A test's factory is honoured as it is.
std::unique_ptr<DiskSectorRW> MakeBackgroundBackend();

// For a program that reads its drives on its main thread (the lister): from
// now on the holders made without a backend read block devices through a
// reader child, so that a read that hangs keeps neither Ctrl+C nor SIGTERM
// from ending the program; image files are still read in the program. On
// Windows nothing changes: ending a process ends its threads.
void ReadBlockDevicesThroughReaders();
