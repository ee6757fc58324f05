// Whole disks that come and go. On Linux the system's notices come from
// udev's monitor of the block subsystem, read from a descriptor that the
// window's event loop watches; on Windows the window system tells the
// window itself (WM_DEVICECHANGE), and there is no source here.
#pragma once

#include <functional>
#include <memory>
#include <string>

// One notice, in udev's terms: "add", "remove" or "change" of a device of
// a subsystem ("block") and a type ("disk" for a whole disk, "partition").
struct DiskEvent {
    std::string action;
    std::string subsystem;
    std::string devtype;
};

// True when the notice may change the drive list: a whole block disk added,
// removed or changed. A loop device exists whether attached or not, so its
// attaching and detaching are "change" notices only.
bool IsWholeDiskEvent(const DiskEvent& event);

class DiskEventSource {
public:
    virtual ~DiskEventSource() = default;
    // Readable when notices are waiting.
    virtual int Descriptor() const = 0;
    // Reads every notice waiting, without blocking; true when any of them
    // is about a whole disk.
    virtual bool TakeWholeDiskEvents() = 0;
};

// The system's source: udev's monitor on Linux, nullptr where udev cannot
// be reached and on Windows. Tests put a factory of their own in its place
// (an empty one brings the system's back).
std::unique_ptr<DiskEventSource> OpenDiskEventSource();
void SetDiskEventSourceFactory(std::function<std::unique_ptr<DiskEventSource>()> factory);
