// The five platform calls the Windows 9x backend makes (GetVersionExA,
// GetDriveTypeA, CreateFileA, DeviceIoControl, CloseHandle), behind one small
// interface, with the records they exchange. The real calls live in a
// Windows-only file; elsewhere every call fails; tests put a fake in.
#pragma once

#include <cstdint>

// The register block of every VWIN32 call, input and output at once. Bit 0
// of reg_Flags on return is the carry flag: set when the DOS service failed.
struct DIOC_REGISTERS {
    std::uint32_t reg_EBX;
    std::uint32_t reg_EDX;
    std::uint32_t reg_ECX;
    std::uint32_t reg_EAX;
    std::uint32_t reg_EDI;
    std::uint32_t reg_ESI;
    std::uint32_t reg_Flags;
};
static_assert(sizeof(DIOC_REGISTERS) == 28);

// The disk I/O packet of the absolute and extended transfers, byte-packed.
#pragma pack(push, 1)
struct DISKIO {
    std::uint32_t startSector;
    std::uint16_t sectorCount;
    std::uint32_t buffer;  // a 32-bit address, as on that 32-bit system
};
#pragma pack(pop)
static_assert(sizeof(DISKIO) == 10);

// What GetVersionExA fills in, as far as the backend reads it.
struct Win9xVersionInfo {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t platformId = 0;
    char servicePack[128] = {};  // szCSDVersion
};

inline constexpr std::uint32_t kVersionInfoExSize = 156;  // OSVERSIONINFOEXA
inline constexpr std::uint32_t kVersionInfoSize = 148;    // OSVERSIONINFOA
inline constexpr std::uint32_t kPlatformWin32Windows = 1;  // VER_PLATFORM_WIN32_WINDOWS
inline constexpr std::uint32_t kDriveFixed = 3;            // DRIVE_FIXED
inline constexpr std::uint32_t kFileFlagDeleteOnClose = 0x04000000;

// VWIN32 control codes.
inline constexpr std::uint32_t kVwin32DosIoctl = 1;      // INT 21h IOCTL
inline constexpr std::uint32_t kVwin32DosInt25 = 2;      // absolute read
inline constexpr std::uint32_t kVwin32DosInt26 = 3;      // absolute write
inline constexpr std::uint32_t kVwin32DosDriveInfo = 6;  // INT 21h function 7305h

class Win9xPlatform {
public:
    using Handle = void*;
    static inline Handle const kInvalidHandle = reinterpret_cast<Handle>(-1);

    virtual ~Win9xPlatform() = default;
    // GetVersionExA with dwOSVersionInfoSize = recordSize.
    virtual bool GetVersionExA(std::uint32_t recordSize, Win9xVersionInfo* out) = 0;
    virtual std::uint32_t GetDriveTypeA(const char* rootPath) = 0;
    // CreateFileA with no security attributes and no template.
    virtual Handle CreateFileA(const char* path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t flags) = 0;
    // DeviceIoControl with the register block as input and output (28 bytes
    // each way); true when the call returned non-zero. `packet` is what
    // reg_EBX addresses for the four transfers (null for the locks), passed
    // beside it because a 64-bit address does not fit the 32-bit register.
    virtual bool DeviceIoControl(Handle device, std::uint32_t code, DIOC_REGISTERS* registers,
                                 const DISKIO* packet) = 0;
    virtual void CloseHandle(Handle handle) = 0;
};

// The running system's calls: the real ones on Windows
// (win9x_platform_windows.cpp), failing ones elsewhere (win9x_platform_linux.cpp).
Win9xPlatform& SystemWin9xPlatform();
