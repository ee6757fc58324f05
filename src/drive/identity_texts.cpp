/*
 * Builds the line that tells which disk a drive is, collecting what is known as separate parts and
 * joining them with commas at the end. The transport picks the form: an image file, a loop device,
 * or a device named by vendor, model and serial. The length alone never makes a line, since it is
 * added only once another part exists.
 */
#include "drive/identity_texts.h"

#include <vector>

#include "base/format_text.h"

namespace {

// "Vendor Model", without the vendor twice where the model starts with it.
std::string DeviceName(const DriveIdentity& id)
{
    if (id.vendor.empty())
        return id.model;
    if (id.model.empty())
        return id.vendor;
    // Searching from position 0 tests the start only: "SanDisk" with "SanDisk Ultra" gives
    // "SanDisk Ultra".
    if (id.model.rfind(id.vendor, 0) == 0)
        return id.model;
    return id.vendor + " " + id.model;
}

}  // namespace

std::string BinarySizeText(std::uint64_t bytes)
{
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return FormatText("%u bytes", static_cast<unsigned>(bytes));
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 1023.95 and up would print as "1024.0" with one decimal, so it moves to the next unit:
    // 1048570 bytes are 1023.99 KiB and read "1.0 MiB".
    while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    return FormatText("%.1f %s", value, kUnits[unit]);
}

std::string TransportText(const std::string& transport)
{
    static constexpr const char* kTexts[][2] = {
        {"usb", "USB"},   {"sata", "SATA"}, {"ata", "ATA"},   {"atapi", "ATAPI"}, {"nvme", "NVMe"},
        {"scsi", "SCSI"}, {"sas", "SAS"},   {"mmc", "MMC"},   {"iscsi", "iSCSI"}, {"fc", "Fibre Channel"},
        {"ieee1394", "FireWire"}, {"raid", "RAID"}, {"vhd", "VHD"}, {"ufs", "UFS"},
    };
    for (const auto& [key, text] : kTexts)
        if (transport == key)
            return text;
    // A transport the table lacks is printed as it came.
    return transport;
}

std::string DriveIdentityLine(const DriveIdentity& id, std::optional<std::uint64_t> bytes)
{
    std::vector<std::string> parts;
    if (id.transport == "file") {
        parts.push_back("image file " + id.path);
        if (id.modified)
            parts.push_back("modified " + UtcTimeText(*id.modified, "%Y-%m-%d %H:%M:%S UTC"));
    } else if (id.transport == "loop") {
        parts.push_back(id.backingFile.empty() ? "loop device" : "loop device of " + id.backingFile);
    } else {
        if (!DeviceName(id).empty())
            parts.push_back(DeviceName(id));
        if (!id.serial.empty())
            parts.push_back("serial " + id.serial);
        if (!id.transport.empty())
            parts.push_back(TransportText(id.transport));
        if (id.removable.value_or(false))
            parts.push_back("removable");
    }
    if (parts.empty())
        return "";
    // A length the caller read wins over the file's own size.
    if (!bytes && id.fileBytes)
        bytes = id.fileBytes;
    if (bytes)
        parts.push_back(BinarySizeText(*bytes));
    std::string line = "Drive: ";
    for (std::size_t i = 0; i < parts.size(); ++i)
        line += (i == 0 ? "" : ", ") + parts[i];
    return line;
}
