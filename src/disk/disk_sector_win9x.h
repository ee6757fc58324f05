// The Windows 95/98/Me backend: one fixed logical drive (a drive letter)
// reached through the VWIN32 device with the DOS absolute-disk services. It
// cannot open physical drives or report a geometry or a length: those keep
// the base behaviour. Every platform call goes through a Win9xPlatform, so
// that a fake shows what it asks for on any system.
#pragma once

#include <cstdint>

#include "disk/disk_sector_rw.h"
#include "disk/win9x_platform.h"

class DiskSectorWin9x : public DiskSectorRW {
public:
    explicit DiskSectorWin9x(Win9xPlatform& platform = SystemWin9xPlatform());
    ~DiskSectorWin9x() override;

    // Opens the VWIN32 device for the fixed drive named by drive[0] (C, c:
    // and C:\ all name C). False on any other platform than Windows 9x.
    bool OpenVolume(const char* drive) override;
    void Close() override;
    // One 512-byte sector at the low 32 bits of `sector`; any other byte
    // count is refused, since the services move exactly one sector.
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override;
    // As ReadSector, always under the three volume locks. Nothing calls it.
    bool WriteSector(std::uint64_t sector, const void* buffer, std::uint32_t bytes) override;

    // What OpenVolume found, for tests.
    bool IsOpen() const { return opened; }
    char DriveLetter() const { return driveLetter; }
    std::uint8_t DriveNumber() const { return driveNumber; }
    bool ExtendedIo() const { return extendedIo; }

    // Volume locks around reads; the backend selection always leaves it false.
    bool lockVolume = false;

private:
    // One VWIN32 call: true when DeviceIoControl succeeded and the carry
    // flag came back clear.
    bool Call(std::uint32_t code, DIOC_REGISTERS& regs, const DISKIO* packet = nullptr);
    bool Lock(std::uint8_t level, std::uint32_t permissions);
    void Unlock();
    void UnlockTimes(int count);
    bool Transfer(bool write, std::uint32_t sector, const void* buffer);

    Win9xPlatform& platform;
    Win9xPlatform::Handle vwin32 = Win9xPlatform::kInvalidHandle;
    bool opened = false;
    char driveLetter = 0;
    std::uint8_t driveNumber = 0;
    bool extendedIo = false;
};
