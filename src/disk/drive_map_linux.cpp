// The machine's whole disks on Linux: the entries of /sys/block worth
// listing, in natural name order.
#include "disk/drive_map.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

int DriveMap::ScanSystemDrives(const std::string& sysBlockDir, const std::string& devDir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // Errors land in ec instead of throwing: a directory that cannot be opened ends the loop at
    // once, and the map ends up empty with 0 returned.
    for (fs::directory_iterator it(sysBlockDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        bool hasDevice = fs::exists(it->path() / "device", ec);
        bool hasBacking = fs::exists(it->path() / "loop" / "backing_file", ec);
        if (IsListableBlockDevice(name, hasDevice, hasBacking))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    // Cut only after the sort, since a directory is listed in no set order and the first 32 by
    // name are to stay.
    if (names.size() > kMaxDrives)
        names.resize(kMaxDrives);
    std::vector<DriveEntry> found;
    for (const std::string& name : names) {
        std::string device = devDir + "/" + name;
        // For "sda" under "/dev" both paths are "/dev/sda"; kept stays false, so a rescan does not
        // carry the entry over.
        found.push_back({device, device});
    }
    SetEntries(std::move(found));
    listsSystemDrives = true;
    scannedSysBlockDir = sysBlockDir;
    scannedDevDir = devDir;
    return Count();
}
