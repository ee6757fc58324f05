// The Windows calls that say which volumes the system has made of its
// disks' partitions and what each holds (FindFirstVolumeW and its two
// companions, CreateFileW, DeviceIoControl, CloseHandle, GetVolumeInformationW,
// GetVolumePathNamesForVolumeNameW, GetLastError), behind one small
// interface, with the records they exchange. The real calls live in a
// Windows-only file; tests put a fake in, so that what is made of the
// answers (volume_list.h) runs on every build.
#pragma once

#include <cstddef>
#include <cstdint>

// One extent of a volume: a run of bytes of one disk (DISK_EXTENT).
struct DiskExtentRecord {
    std::uint32_t diskNumber;
    std::uint32_t padding;  // the alignment of the 64-bit fields
    std::int64_t startingOffset;
    std::int64_t extentLength;
};
static_assert(sizeof(DiskExtentRecord) == 24);

// The head of what IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS fills in
// (VOLUME_DISK_EXTENTS): the count, then that many extents from byte 8.
inline constexpr std::size_t kExtentsCountBytes = 4;
inline constexpr std::size_t kFirstExtentOffset = 8;

// What IOCTL_STORAGE_GET_DEVICE_NUMBER fills in (STORAGE_DEVICE_NUMBER).
struct StorageDeviceNumberRecord {
    std::uint32_t deviceType;
    std::uint32_t deviceNumber;
    std::uint32_t partitionNumber;  // 0 for the whole disk
};
static_assert(sizeof(StorageDeviceNumberRecord) == 12);

// CTL_CODE(IOCTL_VOLUME_BASE, 0, METHOD_BUFFERED, FILE_ANY_ACCESS).
inline constexpr std::uint32_t kIoctlVolumeGetDiskExtents = 0x00560000;
// CTL_CODE(IOCTL_STORAGE_BASE, 0x420, METHOD_BUFFERED, FILE_ANY_ACCESS).
inline constexpr std::uint32_t kIoctlStorageGetDeviceNumber = 0x002D1080;
inline constexpr std::uint32_t kFileDeviceDisk = 7;  // FILE_DEVICE_DISK

inline constexpr std::uint32_t kFileShareRead = 1;
inline constexpr std::uint32_t kFileShareWrite = 2;
inline constexpr std::uint32_t kOpenExisting = 3;

// The system's error codes that change what is made of an answer.
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;
inline constexpr std::uint32_t kErrorNotReady = 21;
inline constexpr std::uint32_t kErrorMoreData = 234;
inline constexpr std::uint32_t kErrorUnrecognizedVolume = 1005;

// Room for a volume's name ("\\?\Volume{GUID}\" is 49 characters) and for
// a file system's name or a label, with their terminating zeros (MAX_PATH).
inline constexpr std::uint32_t kVolumeNameChars = 260;

class VolumePlatform {
public:
    using Handle = void*;
    static inline Handle const kInvalidHandle = reinterpret_cast<Handle>(-1);

    virtual ~VolumePlatform() = default;
    // The first volume's name into name (length characters of room), and a
    // handle for the rest; kInvalidHandle when there is none or the call
    // failed (GetLastError says which).
    virtual Handle FindFirstVolumeW(char16_t* name, std::uint32_t length) = 0;
    // The next volume's name; false at the end (kErrorNoMoreFiles) or on
    // any other failure.
    virtual bool FindNextVolumeW(Handle find, char16_t* name, std::uint32_t length) = 0;
    virtual bool FindVolumeClose(Handle find) = 0;
    // CreateFileW with no security attributes, no flags and no template.
    virtual Handle CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share,
                               std::uint32_t disposition) = 0;
    // DeviceIoControl with no input, its output into out (outBytes of room);
    // *returned is the number of bytes filled in.
    virtual bool DeviceIoControl(Handle device, std::uint32_t code, void* out, std::uint32_t outBytes,
                                 std::uint32_t* returned) = 0;
    virtual bool CloseHandle(Handle handle) = 0;
    // GetVolumeInformationW for the label and the file system's name, each
    // into its buffer of the given length in characters; the serial number,
    // the name length and the flags are not asked for.
    virtual bool GetVolumeInformationW(const char16_t* root, char16_t* label, std::uint32_t labelLength,
                                       char16_t* fileSystem, std::uint32_t fileSystemLength) = 0;
    // The drive letters and mount folders of a volume, each ended by a zero
    // and the list by a second one, into names (length characters of room).
    // *needed is the length the whole list takes, set also when it does
    // not fit (kErrorMoreData).
    virtual bool GetVolumePathNamesForVolumeNameW(const char16_t* volume, char16_t* names, std::uint32_t length,
                                                  std::uint32_t* needed) = 0;
    // The calling thread's last error, as the calls above left it.
    virtual std::uint32_t GetLastError() = 0;
};

// The running system's calls (volume_platform_windows.cpp): Windows builds
// only, where the NT backend asks them.
VolumePlatform& SystemVolumePlatform();
