/*
 * Passes on MakeDefaultBackend's result unchanged, even null; selecting readers does nothing.
 */
#include "disk/background_backend.h"

#include "disk/disk_sector_access.h"

std::unique_ptr<DiskSectorRW> MakeBackgroundBackend()
{
    return MakeDefaultBackend();
}

void ReadBlockDevicesThroughReaders() {}
