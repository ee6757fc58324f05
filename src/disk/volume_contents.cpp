/*
 * Probe and MountPoints both go through VolumeAt, which looks up the disk number and volume list
 * on the first question after Reset and answers later ones from those cached values.
 */
#include "disk/volume_contents.h"

void VolumeContents::Reset(VolumePlatform::Handle newDrive, std::string_view newPath)
{
    drive = newDrive;
    path = newDrive == VolumePlatform::kInvalidHandle ? std::string() : std::string(newPath);
    asked = false;
    wholeDisk = false;
    diskNumber = 0;
    // Pointers from VolumeAt point into this list, so none may be kept across a Reset.
    volumes = VolumeList{};
}

const SystemVolume* VolumeContents::VolumeAt(std::uint64_t offset, std::uint64_t length)
{
    if (drive == VolumePlatform::kInvalidHandle)
        return nullptr;
    if (!asked) {
        // Set before the lookup, so a failed one is remembered too and not repeated until Reset.
        asked = true;
        wholeDisk = WholeDiskNumber(platform, drive, path, &diskNumber);
        // Listing the volumes opens each of them: only for a disk they can
        // lie on.
        if (wholeDisk)
            volumes = VolumeList::Read(platform);
    }
    return wholeDisk ? volumes.Find(diskNumber, offset, length) : nullptr;
}

void VolumeContents::Probe(std::uint64_t offset, std::uint64_t length, PartitionContents* out)
{
    *out = PartitionContents{};
    if (const SystemVolume* volume = VolumeAt(offset, length))
        ReadVolumeContents(platform, *volume, out);
}

bool VolumeContents::MountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out)
{
    // Cleared here because without a volume ReadVolumeMounts never runs.
    out->clear();
    const SystemVolume* volume = VolumeAt(offset, length);
    return volume != nullptr && ReadVolumeMounts(platform, *volume, out);
}
