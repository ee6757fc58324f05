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

}  // namespace

bool ReadSysfsPartitions(const std::string& sysfsRoot, unsigned major, unsigned minor,
                         std::vector<KernelPartition>* out)
{
    namespace fs = std::filesystem;
    out->clear();
    std::error_code ec;
    const fs::path disk = fs::canonical(
        fs::path(sysfsRoot) / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor)), ec);
    // A partition has no partitions of its own that the kernel would read.
    if (ec || !fs::is_directory(disk, ec) || fs::exists(disk / "partition", ec))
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
