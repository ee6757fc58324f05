// The Windows 95/98/Me backend. It reached one logical drive through the
// VWIN32 device; that platform does not exist here, so every operation fails
// and the operations it never supported keep the base behaviour.
#pragma once

#include "disk/disk_sector_rw.h"

class DiskSectorWin9x : public DiskSectorRW {
public:
    bool OpenVolume(const char*) override { return false; }
    void Close() override {}
    bool ReadSector(std::uint64_t, void*, std::uint32_t) override { return false; }
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }

    // Volume locks around reads; the backend selection always leaves it false.
    bool lockVolume = false;
};
