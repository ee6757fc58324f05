#include "disk/kernel_partitions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// One decimal number from a sysfs attribute file.
bool ReadNumber(const std::filesystem::path& file, std::uint64_t* out)
{
    std::ifstream in(file);
    std::uint64_t value = 0;
    if (!(in >> value))
        return false;
    *out = value;
    return true;
}

// A `dev` attribute file: "MAJOR:MINOR".
void ReadDeviceNumber(const std::filesystem::path& file, KernelPartition* part)
{
    std::ifstream in(file);
    unsigned major = 0, minor = 0;
    char colon = 0;
    if (in >> major >> colon >> minor && colon == ':') {
        part->devMajor = major;
        part->devMinor = minor;
    }
}

// One line of text from a sysfs attribute file, without its newline.
bool ReadLine(const std::filesystem::path& file, std::string* out)
{
    std::ifstream in(file);
    return static_cast<bool>(std::getline(in, *out));
}

// The disk's directory behind its device number; empty where there is none.
std::filesystem::path DiskDirectory(const std::string& sysfsRoot, unsigned major, unsigned minor)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path disk = fs::canonical(
        fs::path(sysfsRoot) / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor)), ec);
    // A partition has no partitions of its own that the kernel would read.
    if (ec || !fs::is_directory(disk, ec) || fs::exists(disk / "partition", ec))
        return {};
    return disk;
}

// "held by dm-0" where the partition's `holders` directory names a device
// (a device-mapper target, a RAID array); empty where none.
std::string HeldBy(const std::filesystem::path& partition)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(partition / "holders", ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (names.empty())
        return {};
    std::sort(names.begin(), names.end());
    std::string text = "held by " + names[0];
    for (std::size_t i = 1; i < names.size(); ++i)
        text += ", " + names[i];
    return text;
}

}  // namespace

bool ReadSysfsRules(const std::string& sysfsRoot, unsigned major, unsigned minor, KernelRules* out)
{
    *out = KernelRules{};
    const std::filesystem::path disk = DiskDirectory(sysfsRoot, major, minor);
    if (disk.empty())
        return false;
    std::uint64_t value = 0;
    if (ReadNumber(disk / "ext_range", &value) && value > 0 && value <= UINT32_MAX)
        out->partitionLimit = static_cast<std::uint32_t>(value);
    // The disk's own attribute says it for every kind of device where the
    // kernel has one; an older kernel says it only for a loop device.
    if (ReadNumber(disk / "partscan", &value) || ReadNumber(disk / "loop" / "partscan", &value))
        out->scansTables = value != 0;
    if (out->partitionLimit <= 1)
        out->scansTables = false;
    if (ReadLine(disk / "loop" / "backing_file", &out->loopBackingFile)) {
        ReadNumber(disk / "loop" / "offset", &out->loopOffset);
        ReadNumber(disk / "loop" / "sizelimit", &out->loopSizeLimit);
    }
    out->readOnly = ReadNumber(disk / "ro", &value) && value != 0;
    return true;
}

bool ReadSysfsPartitions(const std::string& sysfsRoot, unsigned major, unsigned minor,
                         std::vector<KernelPartition>* out)
{
    namespace fs = std::filesystem;
    out->clear();
    std::error_code ec;
    const fs::path disk = DiskDirectory(sysfsRoot, major, minor);
    if (disk.empty())
        return false;
    // A disk holds at most a few hundred partitions (the kernel numbers no
    // more than 256 on an MBR disk, a GPT holds what its array holds); the
    // directory is read once, whatever it holds. The kernel names each
    // partition after its disk (sda1, nvme0n1p1, loop7p5), so only those
    // entries are opened, not the disk's two dozen attributes beside them.
    const std::string diskName = disk.filename().string();
    for (fs::directory_iterator it(disk, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path dir = it->path();
        if (!dir.filename().string().starts_with(diskName))
            continue;
        std::uint64_t number = 0;
        KernelPartition part;
        if (!ReadNumber(dir / "partition", &number) || !ReadNumber(dir / "start", &part.start) ||
            !ReadNumber(dir / "size", &part.size))
            continue;
        part.number = static_cast<std::uint32_t>(number);
        ReadDeviceNumber(dir / "dev", &part);
        part.inUse = HeldBy(dir);
        out->push_back(part);
    }
    if (ec)
        return false;
    std::sort(out->begin(), out->end(),
              [](const KernelPartition& a, const KernelPartition& b) { return a.number < b.number; });
    return true;
}

bool ReadDriveLayout(void*, std::vector<KernelPartition>*)
{
    return false;
}
