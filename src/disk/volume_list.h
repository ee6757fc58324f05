// The volumes Windows has made of its disks' partitions, each with the runs
// of disk bytes it lies on, and what a volume says of itself: its file
// system, its label, its drive letters and mount folders. Made only from
// the answers of a VolumePlatform, so that the same code runs on the real
// system and on a test's fake.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disk/partition_contents.h"
#include "disk/volume_platform.h"

// A run of bytes of one disk that a volume lies on.
struct VolumeExtent {
    std::uint32_t diskNumber = 0;
    std::uint64_t offset = 0;  // in bytes from the disk's start
    std::uint64_t length = 0;  // in bytes
    bool operator==(const VolumeExtent&) const = default;
};

struct SystemVolume {
    std::u16string name;  // "\\?\Volume{GUID}\", as the system lists it
    std::vector<VolumeExtent> extents;
};

class VolumeList {
public:
    // Every volume the system lists, in its order. A volume that cannot be
    // opened or does not say where it lies (a drive without a disc, a
    // network drive, Wine's drives) has no extents: it is matched to no
    // partition.
    static VolumeList Read(VolumePlatform& platform);

    // The volume that a partition of disk diskNumber starting at byte
    // offset is: the first whose extent on that disk starts there and ends
    // within the partition's length bytes. Null where there is none.
    const SystemVolume* Find(std::uint32_t diskNumber, std::uint64_t offset, std::uint64_t length) const;

    const std::vector<SystemVolume>& Volumes() const { return volumes; }

private:
    std::vector<SystemVolume> volumes;
};

// What a volume holds as GetVolumeInformationW names it: Found, with the
// file system's name ("NTFS", "FAT32", "exFAT", "ReFS"...) as its type,
// usage "filesystem" and the label; None where the system recognises no
// file system on it; Error, with an errno value, where it could not say.
// Mounts stay empty.
void ReadVolumeContents(VolumePlatform& platform, const SystemVolume& volume, PartitionContents* out);

// The volume's drive letters and mount folders ("C:\", "D:\Data\"), in the
// system's order; none for a volume that has none. False where the system
// could not say.
bool ReadVolumeMounts(VolumePlatform& platform, const SystemVolume& volume, std::vector<std::string>* out);

// The number Windows gives the whole disk open as `drive` (a handle), as
// IOCTL_STORAGE_GET_DEVICE_NUMBER says it, or where the system does not
// answer that, the N of a "\\.\PhysicalDriveN" path. False for what is no
// whole disk: a volume, a partition, an image file.
bool WholeDiskNumber(VolumePlatform& platform, VolumePlatform::Handle drive, std::string_view path,
                     std::uint32_t* out);

// The N of "\\.\PhysicalDriveN" or "\\?\PhysicalDriveN" (the name in any
// case), a decimal number without sign or leading zeros that fits 32 bits.
bool PhysicalDriveNumber(std::string_view path, std::uint32_t* out);
