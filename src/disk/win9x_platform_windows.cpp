// The Windows 9x backend's five calls, made for real. On the NT family (and
// under Wine, unless told to be Windows 9x) GetVersionExA reports another
// platform, so the backend stops before it opens anything.
#include "disk/win9x_platform.h"

#include <cstring>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

class RealWin9xPlatform : public Win9xPlatform {
public:
    bool GetVersionExA(std::uint32_t recordSize, Win9xVersionInfo* out) override
    {
        OSVERSIONINFOEXA info{};
        info.dwOSVersionInfoSize = recordSize;
        if (recordSize > sizeof info || !::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)))
            return false;
        out->majorVersion = info.dwMajorVersion;
        out->minorVersion = info.dwMinorVersion;
        out->platformId = info.dwPlatformId;
        static_assert(sizeof out->servicePack == sizeof info.szCSDVersion);
        std::memcpy(out->servicePack, info.szCSDVersion, sizeof out->servicePack);
        return true;
    }
    std::uint32_t GetDriveTypeA(const char* rootPath) override { return ::GetDriveTypeA(rootPath); }
    Handle CreateFileA(const char* path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                      std::uint32_t flags) override
    {
        return ::CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
    }
    bool DeviceIoControl(Handle device, std::uint32_t code, DIOC_REGISTERS* registers, const DISKIO*) override
    {
        DWORD returned = 0;
        return ::DeviceIoControl(device, code, registers, sizeof *registers, registers, sizeof *registers,
                                 &returned, nullptr) != 0;
    }
    void CloseHandle(Handle handle) override { ::CloseHandle(handle); }
};

}  // namespace

Win9xPlatform& SystemWin9xPlatform()
{
    static RealWin9xPlatform platform;
    return platform;
}
