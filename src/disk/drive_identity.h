// Which physical disk a drive is: its model, vendor, serial, world wide name
// and transport as the system knows them (udev and sysfs on Linux, the
// storage driver's device descriptor on Windows), and for an image file its
// absolute path, size and modification time. The table's own marks (the MBR
// disk signature, the GPT disk GUID) come with the tables (drive_report.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DriveEntry;

struct DriveIdentity {
    // Every text is "" where the system does not tell it.
    std::string path;  // the device node or image file, absolute
    std::string model;
    std::string vendor;
    std::string serial;
    std::string wwn;  // "0x5000c500a1b2c3d4", or an EUI such as "eui.0025388b91b2c3d4"
    // "usb", "sata", "ata", "nvme", "scsi", "sas", "virtio", "mmc", "loop",
    // "file", ...: how the disk is attached, in lsblk's words where it has them.
    std::string transport;
    std::string byId;         // the most stable /dev/disk/by-id link: wwn-, else the serial one
    std::string backingFile;  // a loop device's backing file
    std::optional<bool> removable;
    std::optional<bool> rotational;
    // An image file's length and modification time (seconds since 1970, UTC).
    std::optional<std::uint64_t> fileBytes;
    std::optional<std::int64_t> modified;
};

// The identity of a drive of the drive map, from the system's own sources;
// the sample disk has none (every field empty). Costs no open of the drive.
DriveIdentity LookUpDriveIdentity(const DriveEntry& drive);

// An image file's identity: transport "file", its absolute path, length and
// modification time. False (and *out untouched) where it is no regular file.
bool ImageFileIdentity(const std::string& path, DriveIdentity* out);

// Seconds since 1970 as UTC, through strftime's format; "" where the time
// cannot be shown.
std::string UtcTimeText(std::int64_t seconds, const char* format);

// The text with white space at both ends taken away: serials and models come
// padded with blanks from the ATA and SCSI identify data.
std::string TrimmedText(std::string_view text);
