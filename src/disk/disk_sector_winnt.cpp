#include "disk/disk_sector_winnt.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

// Lean: the full <windows.h> brings <winioctl.h>, whose DISK_GEOMETRY would
// clash with ours (the same layout, declared in disk_geometry.h).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/utf16_text.h"
#include "disk/drive_map.h"
#include "disk/open_error.h"
#include "disk/system_error_windows.h"
#include "disk/windows_paths.h"

namespace {

// The two disk control codes of <winioctl.h>: CTL_CODE(IOCTL_DISK_BASE,
// function, METHOD_BUFFERED, access).
constexpr DWORD kGetDriveGeometry = 0x00070000;  // function 0, any access
constexpr DWORD kGetLengthInfo = 0x0007405C;     // function 0x17, read access
// CTL_CODE(IOCTL_STORAGE_BASE, 0x500, METHOD_BUFFERED, FILE_ANY_ACCESS).
constexpr DWORD kStorageQueryProperty = 0x002D1400;

// STORAGE_PROPERTY_QUERY asking for StorageAccessAlignmentProperty (6) as a
// standard query (0), and the STORAGE_ACCESS_ALIGNMENT_DESCRIPTOR it fills:
// the layouts of <winioctl.h>, which is not included (see above).
struct AlignmentQuery {
    DWORD propertyId = 6;
    DWORD queryType = 0;
    BYTE additionalParameters[4] = {};
};
struct AlignmentDescriptor {
    DWORD version;
    DWORD size;
    DWORD bytesPerCacheLine;
    DWORD bytesOffsetForCacheAlignment;
    DWORD bytesPerLogicalSector;
    DWORD bytesPerPhysicalSector;
    DWORD bytesOffsetForSectorAlignment;
};

const wchar_t* Wide(const std::u16string& s)
{
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

// The path as CreateFileW would take it: full, "." and ".." resolved
// ("\\.\C:\..\pipe\x" is "\\.\pipe\x"); the path itself when that fails.
std::u16string FullPath(const std::u16string& path)
{
    const DWORD size = GetFullPathNameW(Wide(path), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::u16string full(size, u'\0');
    const DWORD n = GetFullPathNameW(Wide(path), size, reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (n == 0 || n >= size)
        return path;
    full.resize(n);
    return full;
}

// Byte offset of a sector, or false when a transfer of `bytes` bytes from
// there would reach beyond what a file position holds.
bool SectorOffset(std::uint64_t sector, std::uint32_t sectorSize, std::uint32_t bytes, LARGE_INTEGER* out)
{
    constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(INT64_MAX);
    if (sector > (kMaxOffset - bytes) / sectorSize)
        return false;
    out->QuadPart = static_cast<LONGLONG>(sector * sectorSize);
    return true;
}

bool DriveGeometry(HANDLE h, DISK_GEOMETRY* out)
{
    // Our record has the system's layout, 24 bytes, so it is the output buffer.
    DWORD got = 0;
    return DeviceIoControl(h, kGetDriveGeometry, nullptr, 0, out, sizeof *out, &got, nullptr) == 1;
}

// The drive's physical sector size, or the logical one where the drive does
// not say (older drivers, Wine) or names a size no disk has.
std::uint32_t PhysicalSectorSize(HANDLE h, std::uint32_t logical)
{
    AlignmentQuery query;
    AlignmentDescriptor answer{};
    DWORD got = 0;
    if (DeviceIoControl(h, kStorageQueryProperty, &query, sizeof query, &answer, sizeof answer, &got, nullptr) != 1 ||
        got < sizeof answer)
        return logical;
    const std::uint32_t physical = answer.bytesPerPhysicalSector;
    return IsSectorSizeInRange(physical) && physical > logical ? physical : logical;
}

}  // namespace

DiskSectorWinNT::~DiskSectorWinNT()
{
    Close();
}

bool DiskSectorWinNT::OpenDrive(const DriveMap& drives, int driveNumber)
{
    const DriveEntry* drive = drives.Find(driveNumber);
    if (drive == nullptr) {
        Close();
        errno = ENODEV;
        return false;
    }
    return OpenPath(drive->openPath.c_str(), drives.ImageSectorSizeOf(*drive), drives.ImagePhysicalSectorSize());
}

bool DiskSectorWinNT::OpenVolume(const char* drive)
{
    if (drive == nullptr || drive[0] == '\0')
        return false;
    char path[8];
    std::snprintf(path, sizeof path, "\\\\.\\%c:", drive[0]);
    return OpenPath(path);
}

bool DiskSectorWinNT::OpenPath(const char* path, std::uint32_t imageSectorSize, std::uint32_t imagePhysicalSectorSize)
{
    Close();
    const std::string_view text = path;
    // Opening a device acts on it (a console is attached, a pipe's server
    // sees a client), so what is no disk is refused before it is opened,
    // and the handle is checked again afterwards.
    if (text.empty()) {
        errno = SystemErrorValue(ERROR_PATH_NOT_FOUND);  // what CreateFileW says to ""
        return false;
    }
    if (IsReservedDeviceName(text) || IsPipePath(text)) {
        errno = kNotADiskError;
        return false;
    }
    std::u16string wide = Utf8ToUtf16(text);
    bool isDevice = IsDevicePath(text);
    if (!isDevice) {
        // What CreateFileW would open is the full path: what names a pipe or
        // a device only once "." and ".." are resolved is refused too, and a
        // path of MAX_PATH characters or more takes the form that has no
        // such limit (Windows refuses it otherwise; Wine does not).
        const std::u16string full = FullPath(wide);
        const std::string fullText = Utf16ToUtf8(full);
        if (IsReservedDeviceName(fullText) || IsPipePath(fullText)) {
            errno = kNotADiskError;
            return false;
        }
        isDevice = IsDevicePath(fullText);
        wide = isDevice ? full : ExtendedLengthPath(full);
    }
    if (!isDevice && !IsSectorSizeInRange(imageSectorSize)) {
        errno = EINVAL;
        return false;
    }
    if (!isDevice) {
        DWORD attributes = GetFileAttributesW(Wide(wide));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
            return false;
        }
    }
    // Reading only; sharing everything, because the disk stays in use by the
    // system, and the sample disk's file is held open for deleting.
    HANDLE h = CreateFileW(Wide(wide), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = SystemErrorValue(GetLastError());
        return false;
    }
    // Wine gives its drive and volume handles no type at all (FILE_TYPE_UNKNOWN
    // where Windows says FILE_TYPE_DISK); nothing else gets that leeway.
    const DWORD type = GetFileType(h);
    if (type != FILE_TYPE_DISK && !(type == FILE_TYPE_UNKNOWN && IsDriveOrVolumePath(text))) {
        CloseHandle(h);
        errno = kNotADiskError;
        return false;
    }
    handle = h;
    device = isDevice;
    widePath = std::move(wide);
    // The unit of every sector number: what a drive says it has (512 where
    // it does not say), and for a file the size it was opened with. A drive
    // that names a size no disk has is refused: every position read from its
    // tables would be wrong.
    DISK_GEOMETRY g{};
    sectorSize = !device ? imageSectorSize : DriveGeometry(h, &g) ? g.BytesPerSector : kSectorSize;
    if (!IsSectorSizeInRange(sectorSize)) {
        Close();
        errno = EINVAL;
        return false;
    }
    if (device)
        physicalSectorSize = PhysicalSectorSize(h, sectorSize);
    else
        physicalSectorSize = IsSectorSizeInRange(imagePhysicalSectorSize) && imagePhysicalSectorSize > sectorSize
                                 ? imagePhysicalSectorSize
                                 : sectorSize;
    volumeContents.Reset(device ? handle : VolumePlatform::kInvalidHandle, text);
    return true;
}

void DiskSectorWinNT::Close()
{
    if (handle == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    volumeContents.Reset(VolumePlatform::kInvalidHandle, {});
    device = false;
    sectorSize = kSectorSize;
    physicalSectorSize = kSectorSize;
    widePath.clear();
}

bool DiskSectorWinNT::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    LARGE_INTEGER offset;
    if (handle == INVALID_HANDLE_VALUE)
        return readError = EBADF, false;
    if (!SectorOffset(sector, sectorSize, bytes, &offset))
        return readError = EINVAL, false;  // msvcrt has no text for EOVERFLOW
    if (!SetFilePointerEx(handle, offset, nullptr, FILE_BEGIN))
        return readError = SystemErrorValue(GetLastError()), false;
    auto* out = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < bytes) {
        DWORD got = 0;
        if (!ReadFile(handle, out + done, bytes - done, &got, nullptr)) {
            const DWORD error = GetLastError();
            return readError = error == ERROR_HANDLE_EOF ? kReadEndedEarly : SystemErrorValue(error), false;
        }
        // Zero bytes without an error is the end of the file: a short read.
        if (got == 0)
            return readError = kReadEndedEarly, false;
        done += got;
    }
    return true;
}

bool DiskSectorWinNT::WriteSector(std::uint64_t sector, const void* buffer, std::uint32_t bytes)
{
    LARGE_INTEGER offset;
    if (handle == INVALID_HANDLE_VALUE || !SectorOffset(sector, sectorSize, bytes, &offset))
        return false;
    HANDLE writer = CreateFileW(Wide(widePath), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE)
        return false;
    bool ok = SetFilePointerEx(writer, offset, nullptr, FILE_BEGIN) != 0;
    const auto* in = static_cast<const char*>(buffer);
    std::uint32_t done = 0;
    while (ok && done < bytes) {
        DWORD put = 0;
        ok = WriteFile(writer, in + done, bytes - done, &put, nullptr) && put > 0;
        done += put;
    }
    return CloseHandle(writer) && ok;
}

bool DiskSectorWinNT::GetLength(std::uint64_t* outBytes)
{
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (device) {
        LARGE_INTEGER length{};  // GET_LENGTH_INFORMATION holds just this
        DWORD got = 0;
        if (DeviceIoControl(handle, kGetLengthInfo, nullptr, 0, &length, sizeof length, &got, nullptr) != 1 ||
            length.QuadPart < 0)
            return false;
        *outBytes = static_cast<std::uint64_t>(length.QuadPart);
        return true;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0)
        return false;
    *outBytes = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

bool DiskSectorWinNT::GetGeometry(DISK_GEOMETRY* out)
{
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (device)
        return DriveGeometry(handle, out);
    // A file has no geometry of its own: the one partitioning tools assume.
    std::uint64_t bytes = 0;
    if (!GetLength(&bytes))
        return false;
    *out = MadeUpGeometry(bytes, 255, 63, sectorSize);
    return true;
}

bool DiskSectorWinNT::GetKernelPartitions(std::vector<KernelPartition>* out)
{
    if (handle == INVALID_HANDLE_VALUE || !device)
        return false;
    return ReadDriveLayout(handle, out);
}

void DiskSectorWinNT::ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out)
{
    volumeContents.Probe(offset, length, out);
}

bool DiskSectorWinNT::GetMountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out)
{
    return volumeContents.MountPoints(offset, length, out);
}
