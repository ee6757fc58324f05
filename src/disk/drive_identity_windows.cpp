// Windows: a physical drive's identity from its storage driver's device
// descriptor (IOCTL_STORAGE_QUERY_PROPERTY, StorageDeviceProperty), asked of
// a handle opened without read or write access, which needs no
// administrator; an image file's from the file.
#include <windows.h>
#include <winioctl.h>

#include "base/utf16_text.h"
#include "disk/drive_map.h"
#include "disk/storage_descriptor.h"

namespace {

class SystemQuerySource : public StorageQuerySource {
public:
    bool QueryDeviceDescriptor(const std::string& devicePath, std::vector<std::uint8_t>* descriptor) override
    {
        const std::u16string wide = Utf8ToUtf16(devicePath);
        HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        STORAGE_PROPERTY_QUERY query{};
        query.PropertyId = StorageDeviceProperty;
        query.QueryType = PropertyStandardQuery;
        // Vendor, product and serial texts fit in a page with room to spare.
        descriptor->assign(4096, 0);
        DWORD returned = 0;
        const BOOL ok = DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, descriptor->data(),
                                        static_cast<DWORD>(descriptor->size()), &returned, nullptr);
        CloseHandle(h);
        if (!ok)
            return false;
        descriptor->resize(returned);
        return true;
    }
};

bool IsDevicePath(const std::string& path)
{
    return path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0;
}

}  // namespace

DriveIdentity LookUpDriveIdentity(const DriveEntry& drive)
{
    DriveIdentity id;
    // The sample disk is opened from elsewhere than it is named, and is no disk.
    if (drive.openPath != drive.path)
        return id;
    if (IsDevicePath(drive.openPath)) {
        static SystemQuerySource source;
        return StorageDeviceIdentity(source, drive.openPath);
    }
    ImageFileIdentity(drive.openPath, &id);
    return id;
}
