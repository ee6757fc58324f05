#include "disk/disk_sector_win9x.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

// Addresses as the 32-bit system saw them; a 64-bit build keeps the low half
// (no 64-bit Windows has VWIN32, so it is never used there).
std::uint32_t Address32(const void* p)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// The FAT32-era extended service: Windows 98 and Me (4.10 and up), and
// Windows 95 OSR2 (4.0, service text " B" or " C").
bool HasExtendedIo(const Win9xVersionInfo& v)
{
    if (v.majorVersion >= 4 && v.minorVersion >= 10)
        return true;
    return v.majorVersion == 4 && v.minorVersion == 0 && (v.servicePack[1] == 'C' || v.servicePack[1] == 'B');
}

}  // namespace

DiskSectorWin9x::DiskSectorWin9x(Win9xPlatform& p) : platform(p) {}

DiskSectorWin9x::~DiskSectorWin9x()
{
    Close();
}

bool DiskSectorWin9x::OpenVolume(const char* drive)
{
    // Opening again closes what was open first, so no handle is ever lost.
    Close();
    if (drive == nullptr || drive[0] == '\0')
        return false;
    Win9xVersionInfo version;
    if (!platform.GetVersionExA(kVersionInfoExSize, &version) && !platform.GetVersionExA(kVersionInfoSize, &version))
        return false;
    if (version.platformId != kPlatformWin32Windows)
        return false;
    driveLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    driveNumber = static_cast<std::uint8_t>(driveLetter - 0x40);
    char root[4];
    std::snprintf(root, sizeof root, "%c:\\", driveLetter);
    if (platform.GetDriveTypeA(root) != kDriveFixed)
        return false;
    extendedIo = HasExtendedIo(version);
    vwin32 = platform.CreateFileA("\\\\.\\VWIN32", 0, 0, 0, kFileFlagDeleteOnClose);
    opened = vwin32 != Win9xPlatform::kInvalidHandle;
    return opened;
}

void DiskSectorWin9x::Close()
{
    if (opened)
        platform.CloseHandle(vwin32);
    opened = false;
    vwin32 = Win9xPlatform::kInvalidHandle;
}

bool DiskSectorWin9x::Call(std::uint32_t code, DIOC_REGISTERS& regs, const DISKIO* packet)
{
    return platform.DeviceIoControl(vwin32, code, &regs, packet) && (regs.reg_Flags & 1) == 0;
}

// Lock logical volume (INT 21h 440Dh, minor code 4Ah) at a level; the FAT32
// form of the call first (category 48h), then the FAT16 one (08h). A retry
// sets only the registers the call takes; the others keep what the first
// attempt returned.
bool DiskSectorWin9x::Lock(std::uint8_t level, std::uint32_t permissions)
{
    DIOC_REGISTERS regs{};
    regs.reg_EAX = 0x440D;
    regs.reg_EBX = static_cast<std::uint32_t>(level) << 8 | driveNumber;
    regs.reg_ECX = 0x484A;
    regs.reg_EDX = permissions;
    if (Call(kVwin32DosIoctl, regs))
        return true;
    regs.reg_EAX = 0x440D;
    regs.reg_EBX = static_cast<std::uint32_t>(level) << 8 | driveNumber;
    regs.reg_ECX = 0x084A;
    regs.reg_EDX = permissions;
    return Call(kVwin32DosIoctl, regs);
}

// Unlock logical volume (minor code 6Ah), in the same two forms. Its result
// is not used: a transfer's result stands whatever the unlock says.
void DiskSectorWin9x::Unlock()
{
    DIOC_REGISTERS regs{};
    regs.reg_EAX = 0x440D;
    regs.reg_EBX = driveNumber;
    regs.reg_ECX = 0x486A;
    if (Call(kVwin32DosIoctl, regs))
        return;
    regs.reg_EAX = 0x440D;
    regs.reg_EBX = driveNumber;
    regs.reg_ECX = 0x086A;
    Call(kVwin32DosIoctl, regs);
}

void DiskSectorWin9x::UnlockTimes(int count)
{
    for (int i = 0; i < count; ++i)
        Unlock();
}

bool DiskSectorWin9x::Transfer(bool write, std::uint32_t sector, const void* buffer)
{
    DISKIO packet{};
    packet.startSector = sector;
    packet.sectorCount = 1;
    packet.buffer = Address32(buffer);
    DIOC_REGISTERS regs{};
    regs.reg_EBX = Address32(&packet);
    if (extendedIo) {
        // INT 21h 7305h: drive 1 = A:, SI bit 0 set for a write, 6000h "normal file data".
        regs.reg_EAX = 0x7305;
        regs.reg_ECX = 0xFFFFFFFF;
        regs.reg_EDX = driveNumber;
        regs.reg_ESI = write ? 0x6001 : 0;
        return Call(kVwin32DosDriveInfo, regs, &packet);
    }
    // INT 25h/26h: drive 0 = A:, CX FFFFh for the packet form.
    regs.reg_EAX = driveNumber - 1u;
    regs.reg_ECX = 0xFFFF;
    return Call(write ? kVwin32DosInt26 : kVwin32DosInt25, regs, &packet);
}

bool DiskSectorWin9x::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    // A smaller buffer would be overrun, a larger one left partly unread
    // while the read reported success.
    if (!opened || bytes != kSectorSize)
        return false;
    if (lockVolume) {
        if (!Lock(1, 1))
            return false;
        if (!Lock(2, 0)) {
            UnlockTimes(1);
            return false;
        }
    }
    const bool result = Transfer(false, static_cast<std::uint32_t>(sector), buffer);
    if (lockVolume)
        UnlockTimes(2);
    return result;
}

bool DiskSectorWin9x::WriteSector(std::uint64_t sector, const void* buffer, std::uint32_t bytes)
{
    if (!opened || bytes != kSectorSize)
        return false;
    // Each lock that fails undoes the ones taken before it.
    const std::uint32_t permissions[] = {1, 0, 0};
    for (int level = 1; level <= 3; ++level) {
        if (!Lock(static_cast<std::uint8_t>(level), permissions[level - 1])) {
            UnlockTimes(level - 1);
            return false;
        }
    }
    const bool result = Transfer(true, static_cast<std::uint32_t>(sector), buffer);
    UnlockTimes(3);
    return result;
}
