// The volume calls of the NT backend, made for real. Windows passes
// UTF-16 text as wchar_t, which is char16_t's size and layout there.
#include "disk/volume_platform.h"

#include <cstddef>

#include <windows.h>
#include <winioctl.h>

namespace {

// Forwards each volume call to the Win32 function of the same name, with handles and text buffers
// passed through uncopied and BOOL results turned into bool. The assertions stop the build if the
// interface's own constants or record layouts differ from the Windows headers, since nothing is
// translated at run time.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
static_assert(kIoctlVolumeGetDiskExtents == IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS);
static_assert(kIoctlStorageGetDeviceNumber == IOCTL_STORAGE_GET_DEVICE_NUMBER);
static_assert(kFileDeviceDisk == FILE_DEVICE_DISK);
// GetLastError hands the system's codes on unchanged, so callers' comparisons hold only while
// these values agree.
static_assert(kErrorMoreData == ERROR_MORE_DATA && kErrorNoMoreFiles == ERROR_NO_MORE_FILES &&
              kErrorUnrecognizedVolume == ERROR_UNRECOGNIZED_VOLUME && kErrorNotReady == ERROR_NOT_READY &&
              kErrorAccessDenied == ERROR_ACCESS_DENIED);
// DeviceIoControl fills these records as raw bytes. The size matters as well as the offsets
// because it is the stride of the extent array: the first lies at byte 8, the second at 8 + 24 =
// 32.
static_assert(sizeof(DiskExtentRecord) == sizeof(DISK_EXTENT) &&
              offsetof(DiskExtentRecord, startingOffset) == offsetof(DISK_EXTENT, StartingOffset) &&
              offsetof(DiskExtentRecord, extentLength) == offsetof(DISK_EXTENT, ExtentLength));
static_assert(kFirstExtentOffset == offsetof(VOLUME_DISK_EXTENTS, Extents));
static_assert(sizeof(StorageDeviceNumberRecord) == sizeof(STORAGE_DEVICE_NUMBER));

wchar_t* Wide(char16_t* text)
{
    return reinterpret_cast<wchar_t*>(text);
}
const wchar_t* Wide(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

// The leading :: in each body is needed: without it the name would find the member itself, not the
// system's function.
class RealVolumePlatform : public VolumePlatform {
public:
    Handle FindFirstVolumeW(char16_t* name, std::uint32_t length) override
    {
        return ::FindFirstVolumeW(Wide(name), length);
    }
    bool FindNextVolumeW(Handle find, char16_t* name, std::uint32_t length) override
    {
        return ::FindNextVolumeW(find, Wide(name), length) != 0;
    }
    bool FindVolumeClose(Handle find) override { return ::FindVolumeClose(find) != 0; }
    Handle CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share,
                       std::uint32_t disposition) override
    {
        // Flags of 0 leave out FILE_FLAG_OVERLAPPED, so the handle is synchronous, as the null
        // OVERLAPPED in DeviceIoControl requires.
        return ::CreateFileW(Wide(path), access, share, nullptr, disposition, 0, nullptr);
    }
    bool DeviceIoControl(Handle device, std::uint32_t code, void* out, std::uint32_t outBytes,
                         std::uint32_t* returned) override
    {
        // DWORD is unsigned long, a different type from uint32_t, so its address needs a local.
        // Starting at 0 keeps *returned defined if the call fails.
        DWORD got = 0;
        const bool ok = ::DeviceIoControl(device, code, nullptr, 0, out, outBytes, &got, nullptr) != 0;
        *returned = got;
        return ok;
    }
    bool CloseHandle(Handle handle) override { return ::CloseHandle(handle) != 0; }
    bool GetVolumeInformationW(const char16_t* root, char16_t* label, std::uint32_t labelLength, char16_t* fileSystem,
                               std::uint32_t fileSystemLength) override
    {
        return ::GetVolumeInformationW(Wide(root), Wide(label), labelLength, nullptr, nullptr, nullptr,
                                       Wide(fileSystem), fileSystemLength) != 0;
    }
    bool GetVolumePathNamesForVolumeNameW(const char16_t* volume, char16_t* names, std::uint32_t length,
                                          std::uint32_t* needed) override
    {
        DWORD size = 0;
        // The size is copied out on failure too, so that after kErrorMoreData the caller can learn
        // the length it needs.
        const bool ok = ::GetVolumePathNamesForVolumeNameW(Wide(volume), Wide(names), length, &size) != 0;
        *needed = size;
        return ok;
    }
    std::uint32_t GetLastError() override { return ::GetLastError(); }
};

}  // namespace

VolumePlatform& SystemVolumePlatform()
{
    // Built on the first call, and the same object for every caller; it has no data members.
    static RealVolumePlatform platform;
    return platform;
}
