// The raw-disk backend of Linux builds.
#include "disk/disk_sector_access.h"
#include "disk/disk_sector_linux.h"

std::unique_ptr<DiskSectorRW> MakePlatformBackend()
{
    return std::make_unique<DiskSectorLinux>();
}
