#include "disk/storage_descriptor.h"

#include <array>

namespace {

// STORAGE_DEVICE_DESCRIPTOR's fields, by byte offset (winioctl.h).
constexpr std::size_t kSizeOffset = 4;
constexpr std::size_t kRemovableOffset = 10;
constexpr std::size_t kVendorIdOffset = 12;
constexpr std::size_t kProductIdOffset = 16;
constexpr std::size_t kSerialNumberOffset = 24;
constexpr std::size_t kBusTypeOffset = 28;
constexpr std::size_t kFixedPart = 36;  // up to RawDeviceProperties

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The NUL-terminated text at the offset the descriptor gives; 0 means none.
// A text that runs to the end of the bytes without its NUL is cut there.
std::string TextAt(const std::vector<std::uint8_t>& b, std::uint32_t offset, std::size_t valid)
{
    if (offset == 0 || offset >= valid)
        return "";
    std::string text;
    for (std::size_t i = offset; i < valid && b[i] != 0; ++i)
        text += static_cast<char>(b[i]);
    return TrimmedText(text);
}

}  // namespace

std::string TransportOfBusType(std::uint32_t busType)
{
    // STORAGE_BUS_TYPE, in order from BusTypeUnknown (0) to BusTypeUfs (0x13).
    static constexpr std::array<const char*, 0x14> kNames = {
        "",      "scsi",  "atapi",   "ata",         "ieee1394", "ssa",    "fc",  "usb",  "raid", "iscsi",
        "sas",   "sata",  "mmc",     "mmc",         "virtual",  "vhd",    "spaces", "nvme", "scm", "ufs",
    };
    return busType < kNames.size() ? kNames[busType] : "";
}

bool IdentityFromStorageDescriptor(const std::vector<std::uint8_t>& b, const std::string& devicePath,
                                   DriveIdentity* out)
{
    if (b.size() < kFixedPart)
        return false;
    // The bytes the driver filled: its Size, where it is not more than came.
    std::size_t valid = Le32(b, kSizeOffset);
    if (valid < kFixedPart || valid > b.size())
        valid = b.size();
    *out = DriveIdentity{};
    out->path = devicePath;
    out->vendor = TextAt(b, Le32(b, kVendorIdOffset), valid);
    out->model = TextAt(b, Le32(b, kProductIdOffset), valid);
    out->serial = TextAt(b, Le32(b, kSerialNumberOffset), valid);
    out->transport = TransportOfBusType(Le32(b, kBusTypeOffset));
    out->removable = b[kRemovableOffset] != 0;
    return true;
}

DriveIdentity StorageDeviceIdentity(StorageQuerySource& source, const std::string& devicePath)
{
    DriveIdentity id;
    std::vector<std::uint8_t> descriptor;
    if (!source.QueryDeviceDescriptor(devicePath, &descriptor) ||
        !IdentityFromStorageDescriptor(descriptor, devicePath, &id))
        id.path = devicePath;
    return id;
}
