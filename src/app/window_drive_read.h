// One drive read for the window on a worker thread: the window's Represent
// command asks for it and shows what comes back. Everything the read needs
// is handed over by value (a copy of the drive map, the options, the
// records shown so far), and nothing here touches a window or what the
// window thread may change meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/drive_report.h"
#include "disk/drive_map.h"

struct WindowDriveRequest {
    int drive = 0;
    DriveMap drives;  // a copy: the window may add drives meanwhile
    DriveReadOptions options;
    // The MBR records the window shows now: a table that could not be
    // opened leaves them as they are, as the reader the window kept did.
    std::vector<PartitionInfo> partitions;
    // A closed backend for each time the drive is opened, taken in order:
    // kWindowDriveOpens of them.
    std::vector<std::unique_ptr<DiskSectorRW>> backends;
};

// The most times one read opens the drive: to find an image's sector size
// (--sector-size auto), to ask its length, to read its tables.
inline constexpr std::size_t kWindowDriveOpens = 3;

struct WindowDriveRead {
    // The first step that failed: the length (Open, Capacity) or the table.
    DriveError error = DriveError::None;
    bool haveSize = false;  // the length was read, whatever came after
    DriveSize size;
    std::vector<PartitionInfo> partitions;
    DriveTables tables;
    // With --sector-size auto: the sector size found for the drive's
    // image, for the window thread to record in the program's map; else 0.
    std::uint32_t imageSectorSize = 0;
};

// QueryDriveLength, then ReadDriveTables, as the window did them on its own
// thread, on the request's map.
WindowDriveRead ReadDriveForWindow(WindowDriveRequest request);
