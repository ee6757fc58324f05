// Windows: what IOCTL_STORAGE_QUERY_PROPERTY answers for StorageDeviceProperty,
// a STORAGE_DEVICE_DESCRIPTOR, read from its bytes: vendor, product, serial,
// bus type and whether the media is removable. Portable, so that its reading
// of every bus type is tested on both builds; the query itself is in
// drive_identity_windows.cpp, behind StorageQuerySource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_identity.h"

class StorageQuerySource {
public:
    virtual ~StorageQuerySource() = default;
    // The device descriptor of the disk at devicePath ("\\.\PhysicalDrive0");
    // false where the device does not open or does not answer.
    virtual bool QueryDeviceDescriptor(const std::string& devicePath, std::vector<std::uint8_t>* descriptor) = 0;
};

// The STORAGE_BUS_TYPE value's transport ("usb", "sata", "nvme", ...); ""
// for BusTypeUnknown and values past those Windows defines.
std::string TransportOfBusType(std::uint32_t busType);

// The identity in a descriptor's bytes, with devicePath as its path; false
// for bytes too short to be one, or whose offsets point outside them.
bool IdentityFromStorageDescriptor(const std::vector<std::uint8_t>& descriptor, const std::string& devicePath,
                                   DriveIdentity* out);

// The identity of the disk at devicePath, as the source describes it; only
// the path where it does not answer.
DriveIdentity StorageDeviceIdentity(StorageQuerySource& source, const std::string& devicePath);
