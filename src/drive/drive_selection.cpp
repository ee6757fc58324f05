/*
 * Fills the shared drive map from the first source that applies, so --demo overrides any paths
 * given.
 */
#include "drive/drive_selection.h"

#include "disk/drive_map.h"
#include "partition/image/demo_disk.h"

bool SelectDrives(const DriveArgs& args, int* systemDrivesFound)
{
    DriveMap& drives = DriveMap::Get();
    // Set early because the demo and path branches return without scanning.
    if (systemDrivesFound != nullptr)
        *systemDrivesFound = 0;
    ApplyImageSectorSizes(args, drives);
    if (args.demo)
        return InstallDemoDrives(args.gpt);
    if (!args.paths.empty()) {
        // ParseDriveArgs lets no more paths through than the map holds.
        drives.SetPaths(args.paths);
        return true;
    }
    const int found = drives.ScanSystemDrives();
    if (systemDrivesFound != nullptr)
        *systemDrivesFound = found;
    // Still true when the scan finds 0 drives.
    return true;
}
