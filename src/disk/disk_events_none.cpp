// Windows tells the window itself of disks that come and go
// (WM_DEVICECHANGE): no source of notices to read here.
#include "disk/disk_events.h"

std::unique_ptr<DiskEventSource> OpenSystemDiskEventSource()
{
    return nullptr;
}
