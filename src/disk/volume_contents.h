// Windows: what the partitions of one open whole disk hold and where they
// are mounted, as the system's volumes say it. The NT backend keeps one for
// the drive it holds open: the system's volumes are listed at the first
// question, once for the drive, and forgotten when it closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disk/partition_contents.h"
#include "disk/volume_list.h"
#include "disk/volume_platform.h"

class VolumeContents {
public:
    explicit VolumeContents(VolumePlatform& platform) : platform(platform) {}

    // From now on the questions are about the disk open as drive (a
    // handle) at path; kInvalidHandle for no disk of the system (an image
    // file, nothing open). Nothing is asked of the system yet.
    void Reset(VolumePlatform::Handle drive, std::string_view path);

    // DiskSectorRW::ProbeContents for the byte range [offset, offset +
    // length): what the volume that is this partition holds; Unknown where
    // the system has no volume for it or the open disk is none of its own.
    void Probe(std::uint64_t offset, std::uint64_t length, PartitionContents* out);
    // DiskSectorRW::GetMountPoints: that volume's drive letters and mount
    // folders. False where there is no such volume or it does not say.
    bool MountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out);

private:
    const SystemVolume* VolumeAt(std::uint64_t offset, std::uint64_t length);

    VolumePlatform& platform;
    VolumePlatform::Handle drive = VolumePlatform::kInvalidHandle;
    std::string path;
    bool asked = false;      // the disk's number and the volumes are known
    bool wholeDisk = false;  // the open disk is one of the system's, numbered diskNumber
    std::uint32_t diskNumber = 0;
    VolumeList volumes;
};
