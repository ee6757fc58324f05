// A Linux block device's identity from udev's database, with sysfs where udev
// has none (a container, an initramfs, a system without udevd) or where its
// record lacks a field. The sources sit behind BlockDeviceSource, so that the
// choice between them is tested with a fake; the real source loads libudev
// when it is first asked (block_device_source_linux.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "disk/drive_identity.h"

// What udev's database holds of one device: its properties (ID_MODEL,
// ID_SERIAL_SHORT, ...) and its links (/dev/disk/by-id/...).
struct UdevRecord {
    std::map<std::string, std::string> properties;
    std::vector<std::string> links;
};

class BlockDeviceSource {
public:
    virtual ~BlockDeviceSource() = default;
    // The record of block device NAME ("sda", "loop3"); false where udev has
    // no database, or no record of the device.
    virtual bool UdevRecordOf(const std::string& name, UdevRecord* out) = 0;
    // The text of /sys/class/block/NAME/ATTRIBUTE ("device/model",
    // "queue/rotational"); false where there is no such attribute.
    virtual bool SysfsAttribute(const std::string& name, const std::string& attribute, std::string* value) = 0;
    // Where the device sits in sysfs, resolved: "/sys/devices/pci0000:00/
    // .../usb2/.../block/sdb"; "" when unknown.
    virtual std::string SysfsDevicePath(const std::string& name) = 0;
};

// The identity of block device NAME, whose node is devicePath.
DriveIdentity BlockDeviceIdentity(BlockDeviceSource& source, const std::string& name, const std::string& devicePath);

// udev's escaped text (ID_MODEL_ENC: "\x20" for a blank), decoded and trimmed.
std::string DecodeUdevText(const std::string& text);

// A sysfs wwid ("naa.5000c500a1b2c3d4", "eui.0025388b...") as udev writes a
// WWN ("0x5000c500a1b2c3d4", "eui.0025388b..."); "" for an ID that is no
// world wide name (a "t10." vendor text).
std::string WwnFromWwid(const std::string& wwid);

// The transport a resolved sysfs device path shows ("usb" for a path through
// a USB controller), "" when it shows none.
std::string TransportFromSysfsPath(const std::string& name, const std::string& sysfsPath);

// The system's source: udev through libudev, and /sys.
BlockDeviceSource& SystemBlockDeviceSource();
