/*
 * Filters device notices down to whole disks and opens their source, preferring a replaceable
 * factory to the system's own.
 */
#include "disk/disk_events.h"

// The system's own source, in the platform's file.
std::unique_ptr<DiskEventSource> OpenSystemDiskEventSource();

namespace {

// A function-local static is built on first use, so a factory can be set even during another
// file's static initialisation.
std::function<std::unique_ptr<DiskEventSource>()>& Factory()
{
    static std::function<std::unique_ptr<DiskEventSource>()> factory;
    return factory;
}

}  // namespace

bool IsWholeDiskEvent(const DiskEvent& event)
{
    if (event.subsystem != "block" || event.devtype != "disk")
        return false;
    return event.action == "add" || event.action == "remove" || event.action == "change";
}

std::unique_ptr<DiskEventSource> OpenDiskEventSource()
{
    // A null from the factory is returned as it is, with no fallback to the system's source.
    return Factory() ? Factory()() : OpenSystemDiskEventSource();
}

void SetDiskEventSourceFactory(std::function<std::unique_ptr<DiskEventSource>()> factory)
{
    Factory() = std::move(factory);
}
