// udev's monitor of whole block disks: the notices udevd sends once it has
// handled a device (not the kernel's raw ones, which come before the device
// node is ready to open).
#include "disk/disk_events.h"

#include <libudev.h>

namespace {

class UdevDiskEvents : public DiskEventSource {
public:
    UdevDiskEvents(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}
    ~UdevDiskEvents() override
    {
        udev_monitor_unref(monitor_);
        udev_unref(context_);
    }
    UdevDiskEvents(const UdevDiskEvents&) = delete;
    UdevDiskEvents& operator=(const UdevDiskEvents&) = delete;

    int Descriptor() const override { return udev_monitor_get_fd(monitor_); }

    bool TakeWholeDiskEvents() override
    {
        bool any = false;
        // The monitor's socket does not block: null once nothing waits. A
        // burst is bounded by what the socket holds.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
            DiskEvent event{text(udev_device_get_action(device)), text(udev_device_get_subsystem(device)),
                            text(udev_device_get_devtype(device))};
            any = IsWholeDiskEvent(event) || any;
            udev_device_unref(device);
        }
        return any;
    }

private:
    udev* context_;
    udev_monitor* monitor_;
};

}  // namespace

std::unique_ptr<DiskEventSource> OpenSystemDiskEventSource()
{
    udev* context = udev_new();
    if (context == nullptr)
        return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr) {
        udev_unref(context);
        return nullptr;
    }
    // The kernel drops what the filter refuses before it reaches us.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", "disk") < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevDiskEvents>(context, monitor);
}
