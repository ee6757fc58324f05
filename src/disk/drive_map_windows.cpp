// The machine's whole disks on Windows: "\\.\PhysicalDrive0" to 31, those
// that exist, each numbered as Windows numbers it (Disk Management's Disk N),
// gaps and all. Asking for no access at all needs no rights, so a user who may
// not read them still sees which disks there are, and why each fails.
#include "disk/drive_map.h"

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int DriveMap::ScanSystemDrives(const std::string&, const std::string&)
{
    std::vector<DriveEntry> found;
    for (int n = 0; n < kMaxDrives; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "\\\\.\\PhysicalDrive%d", n);
        HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        CloseHandle(h);
        found.push_back({.path = path, .openPath = path, .number = n});
    }
    SetNumberedEntries(std::move(found));  // 0..31, each once: always taken
    listsSystemDrives = true;
    return Count();
}
