#include "disk/memfd_image.h"

#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

bool PublishMemoryDisk(const MemoryDisk& disk, const char* label, DriveEntry* entry)
{
    int fd = memfd_create("slicewatcher-image", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return false;
    bool ok = SaveMemoryDisk(disk, fd);
    // Once sealed nothing can change the image, not even this process.
    if (ok)
        ok = fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) == 0;
    if (!ok) {
        close(fd);
        return false;
    }
    entry->path = label;
    entry->openPath = "/proc/self/fd/" + std::to_string(fd);
    // The file is read in the sectors it was built in, whatever the map's
    // setting for image files.
    entry->imageSectorSize = disk.SectorSize();
    return true;
}
