// Linux has none of the Windows 9x services: every call fails, so the
// backend opens nothing.
#include "disk/win9x_platform.h"

namespace {

class NoWin9xPlatform : public Win9xPlatform {
public:
    bool GetVersionExA(std::uint32_t, Win9xVersionInfo*) override { return false; }
    std::uint32_t GetDriveTypeA(const char*) override { return 0; }  // DRIVE_UNKNOWN
    Handle CreateFileA(const char*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        return kInvalidHandle;
    }
    bool DeviceIoControl(Handle, std::uint32_t, DIOC_REGISTERS*, const DISKIO*) override { return false; }
    void CloseHandle(Handle) override {}
};

}  // namespace

Win9xPlatform& SystemWin9xPlatform()
{
    static NoWin9xPlatform platform;
    return platform;
}
