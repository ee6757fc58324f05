// The window's background reads of the drives it shows: at most one read of
// a drive is under way at a time, whatever the user chooses meanwhile.
// Showing a drive whose read is under way, or representing it, joins that
// read rather than starting another: on a disk that hangs, another read
// would only hang beside the first, each with a thread and a reader child
// that never end. A read that another drive superseded is dropped before
// it builds its rows, so that switching quickly through drives with large
// tables costs the memory of about one drive's view. Of the drives chosen
// one after another, the one chosen last is shown.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/window_drive_read.h"
#include "ui/window_types.h"

class DriveReads {
public:
    using MakeRequest = std::function<std::shared_ptr<WindowDriveRequest>(int drive, const DriveReadOptions&)>;
    using Show = std::function<void(int drive, WindowDriveRead&)>;

    // make builds a read's request on the window thread; show gets the
    // drive chosen last once it has been read, on the window thread. The
    // object must outlive the window.
    DriveReads(MakeRequest make, Show show);

    // The drive is to be shown, read with these options: the read of it
    // under way serves if it reads with the same options; otherwise one is
    // started, at once or once the read under way has ended.
    void Want(HWND window, int drive, const DriveReadOptions& options);
    // True from Want until the drive wanted is shown.
    bool Waiting() const { return waiting; }
    // Nothing is to be shown: whatever is under way is answered to nobody.
    void Forget();

private:
    struct Read {
        int drive = 0;
        DriveReadOptions options;
        std::shared_ptr<std::atomic<bool>> dropped;
    };
    // Whether the read serves what is wanted now.
    bool Serves(const std::string& path, const Read& read) const;
    void Start(HWND window, int drive);
    void Ended(HWND window, const std::string& path, WindowDriveRead& read);

    MakeRequest make;
    Show show;
    // By the path the drive was opened by: after disks came and went, a
    // drive's number may name another disk, whose read is another one.
    std::map<std::string, Read> reads;
    bool waiting = false;
    int wantedDrive = -1;
    DriveReadOptions wantedOptions;
};

// Whether two reads with these options give the same view.
bool SameReadOptions(const DriveReadOptions& a, const DriveReadOptions& b);
