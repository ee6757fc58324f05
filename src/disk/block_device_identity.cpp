#include "disk/block_device_identity.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string Property(const UdevRecord& record, const char* key)
{
    auto it = record.properties.find(key);
    return it == record.properties.end() ? std::string() : TrimmedText(it->second);
}

// udev's plain text of a model or vendor has '_' for each blank; the
// escaped form keeps the blanks, so it is taken first.
std::string UdevName(const UdevRecord& record, const char* encodedKey, const char* plainKey)
{
    std::string text = DecodeUdevText(Property(record, encodedKey));
    if (!text.empty())
        return text;
    text = Property(record, plainKey);
    std::replace(text.begin(), text.end(), '_', ' ');
    return TrimmedText(text);
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// ID_BUS, or ID_PATH where udev gave no bus (NVMe, MMC and virtio disks).
std::string TransportFromUdev(const UdevRecord& record)
{
    const std::string bus = Property(record, "ID_BUS");
    if (bus == "ata")
        return Property(record, "ID_ATA_SATA") == "1" ? "sata" : "ata";
    if (bus == "usb" || bus == "scsi" || bus == "nvme" || bus == "ieee1394")
        return bus;
    const std::string path = Property(record, "ID_PATH");
    if (Contains(path, "-usb-"))
        return "usb";
    if (Contains(path, "-nvme-"))
        return "nvme";
    if (Contains(path, "-ata-"))
        return "sata";
    if (Contains(path, "-sas-"))
        return "sas";
    if (!bus.empty())
        return bus;
    return "";
}

constexpr const char* kByIdDir = "/dev/disk/by-id/";

// The link that names the disk most durably: its world wide name, else one
// that holds its serial, else any by-id link but an EUI one.
std::string MostStableLink(std::vector<std::string> links, const std::string& serial)
{
    std::sort(links.begin(), links.end());
    std::vector<std::string> byId;
    for (const std::string& link : links)
        if (link.rfind(kByIdDir, 0) == 0)
            byId.push_back(link);
    auto named = [](const std::string& link) { return link.substr(std::char_traits<char>::length(kByIdDir)); };
    for (const std::string& link : byId)
        if (named(link).rfind("wwn-", 0) == 0)
            return link;
    if (!serial.empty()) {
        std::string underscored = serial;
        std::replace(underscored.begin(), underscored.end(), ' ', '_');
        for (const std::string& link : byId)
            if (Contains(named(link), underscored.c_str()))
                return link;
    }
    for (const std::string& link : byId)
        if (named(link).rfind("nvme-eui.", 0) != 0)
            return link;
    return "";
}

}  // namespace

std::string DecodeUdevText(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto hex = [&](std::size_t k) { return std::isxdigit(static_cast<unsigned char>(text[k])) != 0; };
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex(i + 2) && hex(i + 3)) {
            out += static_cast<char>(std::strtoul(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return TrimmedText(out);
}

std::string WwnFromWwid(const std::string& wwid)
{
    const std::string text = TrimmedText(wwid);
    if (text.rfind("naa.", 0) == 0 && text.size() > 4)
        return "0x" + text.substr(4);
    if (text.rfind("eui.", 0) == 0 && text.size() > 4)
        return text;
    return "";
}

std::string TransportFromSysfsPath(const std::string& name, const std::string& path)
{
    if (name.rfind("loop", 0) == 0)
        return "loop";
    if (name.rfind("mmcblk", 0) == 0 || Contains(path, "/mmc_host/"))
        return "mmc";
    if (name.rfind("nvme", 0) == 0 || Contains(path, "/nvme/"))
        return "nvme";
    if (Contains(path, "/usb"))
        return "usb";
    // libata's ports sit between the controller and the SCSI host.
    if (Contains(path, "/ata"))
        return "sata";
    if (Contains(path, "/host"))
        return "scsi";
    if (name.rfind("vd", 0) == 0 && Contains(path, "/virtio"))
        return "virtio";
    return "";
}

DriveIdentity BlockDeviceIdentity(BlockDeviceSource& source, const std::string& name, const std::string& devicePath)
{
    DriveIdentity id;
    id.path = devicePath;
    auto sysfs = [&](const char* attribute) {
        std::string value;
        return source.SysfsAttribute(name, attribute, &value) ? TrimmedText(value) : std::string();
    };
    auto sysfsFlag = [&](const char* attribute) -> std::optional<bool> {
        const std::string value = sysfs(attribute);
        if (value == "0" || value == "1")
            return value == "1";
        return std::nullopt;
    };
    UdevRecord record;
    if (source.UdevRecordOf(name, &record)) {
        id.model = UdevName(record, "ID_MODEL_ENC", "ID_MODEL");
        id.vendor = UdevName(record, "ID_VENDOR_ENC", "ID_VENDOR");
        id.serial = Property(record, "ID_SERIAL_SHORT");
        id.wwn = Property(record, "ID_WWN_WITH_EXTENSION");
        if (id.wwn.empty())
            id.wwn = Property(record, "ID_WWN");
        id.transport = TransportFromUdev(record);
    }
    // What udev did not say, sysfs may: the identify data the kernel keeps.
    if (id.model.empty())
        id.model = sysfs("device/model");
    if (id.model.empty())
        id.model = sysfs("device/name");  // an MMC or SD card
    // A SCSI disk behind libata calls its vendor "ATA", which names none;
    // a virtio disk's device is the PCI function, whose vendor is a number.
    const std::string sysfsVendor = sysfs("device/vendor");
    if (id.vendor.empty() && sysfsVendor != "ATA" && sysfsVendor.rfind("0x", 0) != 0)
        id.vendor = sysfsVendor;
    if (id.serial.empty())
        id.serial = sysfs("device/serial");
    if (id.wwn.empty())
        id.wwn = WwnFromWwid(sysfs("wwid"));
    if (id.wwn.empty())
        id.wwn = WwnFromWwid(sysfs("device/wwid"));
    if (id.transport.empty())
        id.transport = TransportFromSysfsPath(name, source.SysfsDevicePath(name));
    id.removable = sysfsFlag("removable");
    id.rotational = sysfsFlag("queue/rotational");
    if (id.transport == "loop")
        id.backingFile = sysfs("loop/backing_file");
    id.byId = MostStableLink(record.links, id.serial);
    return id;
}
