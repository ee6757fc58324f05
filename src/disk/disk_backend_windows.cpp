// The raw-disk backend of Windows builds.
#include "disk/disk_sector_access.h"
#include "disk/disk_sector_winnt.h"

std::unique_ptr<DiskSectorRW> MakePlatformBackend()
{
    return std::make_unique<DiskSectorWinNT>();
}
