#include "disk/volume_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/utf16_text.h"

namespace {

using Handle = VolumePlatform::Handle;

// A machine has a few dozen volumes at most; the bound only guards against
// a system that never says it has listed them all.
constexpr int kMaxVolumes = 4096;
// A spanned or striped volume lies on at most a few dozen disks, a few runs
// on each; more than this is no answer to trust.
constexpr std::uint32_t kMaxExtents = 1024;
// Drive letters and mount folders of one volume: a folder path is at most
// 32767 characters, and a volume has a handful of them.
constexpr std::uint32_t kMaxPathNameChars = 1u << 20;
// A buffer that was too small is grown to what the system said it needs; a
// second answer of "more" means the volume changed in between, a third is
// given up.
constexpr int kAttempts = 3;

// The text of a buffer the system filled, up to its first zero, never past
// its end.
std::u16string Terminated(const char16_t* text, std::size_t room)
{
    std::size_t n = 0;
    while (n < room && text[n] != u'\0')
        ++n;
    return std::u16string(text, n);
}

// A volume's name as CreateFileW opens the volume itself: without the
// trailing backslash, which would name its root folder instead.
std::u16string DevicePathOf(const std::u16string& name)
{
    if (!name.empty() && name.back() == u'\\')
        return name.substr(0, name.size() - 1);
    return name;
}

// The name as the volume functions take it: with the trailing backslash.
std::u16string RootPathOf(const std::u16string& name)
{
    if (!name.empty() && name.back() == u'\\')
        return name;
    return name + u'\\';
}

std::uint32_t CountOf(const std::vector<std::uint8_t>& buffer)
{
    std::uint32_t count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    return count;
}

// The extents of an answer of `got` bytes: as many as it says it holds and
// holds whole, those with a place on a disk.
bool DecodeExtents(const std::vector<std::uint8_t>& buffer, std::uint32_t got, std::vector<VolumeExtent>* out)
{
    if (got < kFirstExtentOffset || buffer.size() < kFirstExtentOffset)
        return false;
    const std::size_t filled = std::min<std::size_t>(got, buffer.size());
    const std::size_t whole = (filled - kFirstExtentOffset) / sizeof(DiskExtentRecord);
    const std::size_t count = std::min<std::size_t>(CountOf(buffer), whole);
    out->clear();
    for (std::size_t i = 0; i < count; ++i) {
        DiskExtentRecord record;
        std::memcpy(&record, buffer.data() + kFirstExtentOffset + i * sizeof record, sizeof record);
        if (record.startingOffset < 0 || record.extentLength <= 0)
            continue;
        out->push_back({.diskNumber = record.diskNumber,
                        .offset = static_cast<std::uint64_t>(record.startingOffset),
                        .length = static_cast<std::uint64_t>(record.extentLength)});
    }
    return !out->empty();
}

// IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS on the volume opened without any
// access rights (none are needed to ask where a volume lies), sharing
// reading and writing with whoever holds it.
bool ReadExtents(VolumePlatform& platform, const std::u16string& name, std::vector<VolumeExtent>* out)
{
    const std::u16string path = DevicePathOf(name);
    if (path.empty())
        return false;
    const Handle volume = platform.CreateFileW(path.c_str(), 0, kFileShareRead | kFileShareWrite, kOpenExisting);
    if (volume == VolumePlatform::kInvalidHandle)
        return false;
    // Room for one extent first, which nearly every volume has; one that
    // lies on more says how many in the count, and the next try has room
    // for them all.
    std::uint32_t room = 1;
    std::vector<std::uint8_t> buffer;
    bool ok = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        buffer.assign(kFirstExtentOffset + room * sizeof(DiskExtentRecord), 0);
        std::uint32_t got = 0;
        if (platform.DeviceIoControl(volume, kIoctlVolumeGetDiskExtents, buffer.data(),
                                     static_cast<std::uint32_t>(buffer.size()), &got)) {
            ok = DecodeExtents(buffer, got, out);
            break;
        }
        const std::uint32_t said = CountOf(buffer);
        if (platform.GetLastError() != kErrorMoreData || said <= room || said > kMaxExtents)
            break;
        room = said;
    }
    platform.CloseHandle(volume);
    return ok;
}

// The errno value that says why a volume could not tell what it holds.
int ErrnoForVolumeError(std::uint32_t error)
{
    switch (error) {
    case kErrorNotReady:
        return ENODEV;
    case kErrorAccessDenied:
        return EACCES;
    default:
        return EIO;
    }
}

// The strings of a list that ends with an empty one, never past its end.
std::vector<std::string> SplitZeroSeparated(const std::vector<char16_t>& names)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < names.size() && names[at] != u'\0') {
        std::u16string one = Terminated(names.data() + at, names.size() - at);
        at += one.size() + 1;
        out.push_back(Utf16ToUtf8(one, LoneSurrogates::Keep));
    }
    return out;
}

}  // namespace

VolumeList VolumeList::Read(VolumePlatform& platform)
{
    VolumeList list;
    char16_t name[kVolumeNameChars] = {};
    const Handle find = platform.FindFirstVolumeW(name, kVolumeNameChars);
    if (find == VolumePlatform::kInvalidHandle)
        return list;
    for (int k = 0; k < kMaxVolumes; ++k) {
        SystemVolume volume;
        volume.name = Terminated(name, kVolumeNameChars);
        if (!ReadExtents(platform, volume.name, &volume.extents))
            volume.extents.clear();
        list.volumes.push_back(std::move(volume));
        // The end of the list, or a failure that ends it: either way the
        // volumes listed so far are all there is to match.
        std::memset(name, 0, sizeof name);
        if (!platform.FindNextVolumeW(find, name, kVolumeNameChars))
            break;
    }
    platform.FindVolumeClose(find);
    return list;
}

const SystemVolume* VolumeList::Find(std::uint32_t diskNumber, std::uint64_t offset, std::uint64_t length) const
{
    // A basic volume lies exactly on its partition. A volume that starts
    // there but runs past the partition's end (a table changed since the
    // system read it) is not what the partition holds.
    for (const SystemVolume& volume : volumes)
        for (const VolumeExtent& extent : volume.extents)
            if (extent.diskNumber == diskNumber && extent.offset == offset && extent.length <= length)
                return &volume;
    return nullptr;
}

void ReadVolumeContents(VolumePlatform& platform, const SystemVolume& volume, PartitionContents* out)
{
    *out = PartitionContents{};
    const std::u16string root = RootPathOf(volume.name);
    char16_t label[kVolumeNameChars] = {};
    char16_t fileSystem[kVolumeNameChars] = {};
    if (!platform.GetVolumeInformationW(root.c_str(), label, kVolumeNameChars, fileSystem, kVolumeNameChars)) {
        const std::uint32_t error = platform.GetLastError();
        // A volume the system mounts no file system on (Disk Management's
        // "RAW"): the system found nothing it knows there.
        if (error == kErrorUnrecognizedVolume) {
            out->result = ContentsResult::None;
            return;
        }
        out->result = ContentsResult::Error;
        out->error = ErrnoForVolumeError(error);
        return;
    }
    const std::string type = Utf16ToUtf8(Terminated(fileSystem, kVolumeNameChars), LoneSurrogates::Keep);
    if (type.empty()) {
        out->result = ContentsResult::None;
        return;
    }
    out->result = ContentsResult::Found;
    out->type = type;
    out->usage = "filesystem";
    out->label = Utf16ToUtf8(Terminated(label, kVolumeNameChars), LoneSurrogates::Keep);
}

bool ReadVolumeMounts(VolumePlatform& platform, const SystemVolume& volume, std::vector<std::string>* out)
{
    out->clear();
    const std::u16string root = RootPathOf(volume.name);
    // Room for a few drive letters first; a volume with more mount folders
    // says how much it needs.
    std::vector<char16_t> names(kVolumeNameChars, u'\0');
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::uint32_t needed = 0;
        if (platform.GetVolumePathNamesForVolumeNameW(root.c_str(), names.data(),
                                                      static_cast<std::uint32_t>(names.size()), &needed)) {
            *out = SplitZeroSeparated(names);
            return true;
        }
        if (platform.GetLastError() != kErrorMoreData || needed <= names.size() || needed > kMaxPathNameChars)
            return false;
        names.assign(needed, u'\0');
    }
    return false;
}

bool PhysicalDriveNumber(std::string_view path, std::uint32_t* out)
{
    constexpr std::string_view kName = "physicaldrive";
    if (path.size() < 4 || path[0] != '\\' || path[1] != '\\' || (path[2] != '.' && path[2] != '?') || path[3] != '\\')
        return false;
    path.remove_prefix(4);
    if (path.size() <= kName.size())
        return false;
    for (std::size_t i = 0; i < kName.size(); ++i) {
        char c = path[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kName[i])
            return false;
    }
    const std::string_view digits = path.substr(kName.size());
    if (digits.size() > 1 && digits[0] == '0')
        return false;
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > UINT32_MAX)
            return false;
    }
    *out = static_cast<std::uint32_t>(n);
    return true;
}

bool WholeDiskNumber(VolumePlatform& platform, VolumePlatform::Handle drive, std::string_view path,
                     std::uint32_t* out)
{
    StorageDeviceNumberRecord number{};
    std::uint32_t got = 0;
    if (drive != VolumePlatform::kInvalidHandle &&
        platform.DeviceIoControl(drive, kIoctlStorageGetDeviceNumber, &number, sizeof number, &got) &&
        got >= sizeof number) {
        // A volume or a partition opened as a drive has its own partition
        // number; its table's offsets would be counted from its own start,
        // not the disk's. A disk that cannot be partitioned says -1.
        const bool wholeDisk = number.partitionNumber == 0 || number.partitionNumber == UINT32_MAX;
        if (number.deviceType != kFileDeviceDisk || !wholeDisk)
            return false;
        *out = number.deviceNumber;
        return true;
    }
    return PhysicalDriveNumber(path, out);
}
