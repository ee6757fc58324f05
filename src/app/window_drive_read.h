// One drive read for the window on a worker thread: the window's Represent
// command asks for it and shows the DriveView that comes back. Everything
// the read needs is handed over by value (a copy of the drive map, the
// options, closed backends made on the window thread), and nothing here
// touches a window or what the window thread may change meanwhile.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "disk/drive_map.h"
#include "drive/drive_view.h"

// The most times one read opens the drive: to find an image's sector size
// (--sector-size auto), and to read it.
inline constexpr std::size_t kWindowDriveOpens = 2;

struct WindowDriveRequest {
    int drive = 0;
    DriveMap drives;  // a copy: the window may add drives meanwhile
    DriveReadOptions options;
    // A closed backend for each time the drive is opened, taken in order:
    // kWindowDriveOpens of them.
    std::vector<std::unique_ptr<DiskSectorRW>> backends;
    // Set by the window thread while nobody wants the read any more (another
    // drive was chosen meanwhile), cleared when it is wanted again: a read
    // that finds it set once its tables are read builds no rows, which hold
    // most of a view's memory (some 5 KB per entry of a GPT).
    std::shared_ptr<std::atomic<bool>> dropped;
};

struct WindowDriveRead {
    DriveView view;
    // With --sector-size auto: the sector size found for the drive's
    // image, for the window thread to record in the program's map; else 0.
    std::uint32_t imageSectorSize = 0;
    // The read was dropped before its rows were built: the view has none.
    bool dropped = false;
};

// ReadDriveView(drive, options) on the request's own map and backends.
WindowDriveRead ReadDriveForWindow(WindowDriveRequest request);
