// What a drive's identity costs a listing, per drive: an image file (one
// stat through std::filesystem), a block device through the system's
// sources (libudev's record, or where udev has no database the kernel's
// uevent and the sysfs attributes), the sysfs attributes alone, and the
// choosing among a full udev record's properties (a fake source, for the
// work above the system calls). The goal: at most 1 ms per drive. The
// label says whether udev's database had properties of the device.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "disk/block_device_identity.h"
#include "disk/drive_map.h"

namespace {

std::string Image()
{
    static std::string path = [] {
        char name[] = "/tmp/slicewatcher-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0 || ftruncate(fd, 1 << 20) != 0)
            std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

// The first whole disk of /sys/block whose node exists in /dev, or "".
std::string SomeBlockDevice()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/block", error)) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        if (stat(("/dev/" + name).c_str(), &st) == 0 && S_ISBLK(st.st_mode))
            return name;
    }
    return "";
}

DriveEntry Entry(const std::string& path)
{
    DriveEntry entry;
    entry.path = path;
    entry.openPath = path;
    return entry;
}

void BM_ImageFile(benchmark::State& state)
{
    const DriveEntry entry = Entry(Image());
    for (auto _ : state)
        benchmark::DoNotOptimize(LookUpDriveIdentity(entry));
}
BENCHMARK(BM_ImageFile)->Unit(benchmark::kMicrosecond);

void BM_BlockDeviceSystemSources(benchmark::State& state)
{
    const std::string name = SomeBlockDevice();
    if (name.empty()) {
        state.SkipWithError("no block device in /dev");
        return;
    }
    // A record without ID_ properties is the kernel's uevent alone: udevd
    // never handled the device, or there is no database in this namespace.
    UdevRecord record;
    bool known = false;
    if (SystemBlockDeviceSource().UdevRecordOf(name, &record))
        for (const auto& [key, value] : record.properties)
            known = known || key.rfind("ID_", 0) == 0;
    const DriveEntry entry = Entry("/dev/" + name);
    for (auto _ : state)
        benchmark::DoNotOptimize(LookUpDriveIdentity(entry));
    state.SetLabel("/dev/" + name + (known ? ", udev database: yes" : ", udev database: none"));
}
BENCHMARK(BM_BlockDeviceSystemSources)->Unit(benchmark::kMicrosecond);

// The same device with udev's answer taken as "no database": sysfs alone.
class SysfsOnly : public BlockDeviceSource {
public:
    bool UdevRecordOf(const std::string&, UdevRecord*) override { return false; }
    bool SysfsAttribute(const std::string& name, const std::string& attribute, std::string* value) override
    {
        return SystemBlockDeviceSource().SysfsAttribute(name, attribute, value);
    }
    std::string SysfsDevicePath(const std::string& name) override
    {
        return SystemBlockDeviceSource().SysfsDevicePath(name);
    }
};

void BM_BlockDeviceSysfsOnly(benchmark::State& state)
{
    const std::string name = SomeBlockDevice();
    if (name.empty()) {
        state.SkipWithError("no block device in /dev");
        return;
    }
    SysfsOnly source;
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockDeviceIdentity(source, name, "/dev/" + name));
    state.SetLabel("/dev/" + name);
}
BENCHMARK(BM_BlockDeviceSysfsOnly)->Unit(benchmark::kMicrosecond);

// A record as udev writes one for a SATA disk, with sysfs answering from memory.
class FullRecord : public BlockDeviceSource {
public:
    bool UdevRecordOf(const std::string&, UdevRecord* out) override
    {
        out->properties = {{"ID_MODEL", "WDC_WD10EZEX-08WN4A0"}, {"ID_MODEL_ENC", "WDC\\x20WD10EZEX-08WN4A0\\x20\\x20"},
                           {"ID_SERIAL_SHORT", "WD-WCC6Y0ABCDEF"},  {"ID_WWN", "0x50014ee2b1c2d3e4"},
                           {"ID_BUS", "ata"},                       {"ID_ATA_SATA", "1"},
                           {"ID_PATH", "pci-0000:00:17.0-ata-1"},   {"DEVNAME", "/dev/sda"}};
        out->links = {"/dev/disk/by-id/ata-WDC_WD10EZEX-08WN4A0_WD-WCC6Y0ABCDEF",
                      "/dev/disk/by-id/wwn-0x50014ee2b1c2d3e4", "/dev/disk/by-path/pci-0000:00:17.0-ata-1"};
        return true;
    }
    bool SysfsAttribute(const std::string&, const std::string&, std::string* value) override
    {
        *value = "0\n";
        return true;
    }
    std::string SysfsDevicePath(const std::string&) override { return ""; }
};

void BM_ChoosingFromAFullRecord(benchmark::State& state)
{
    FullRecord source;
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockDeviceIdentity(source, "sda", "/dev/sda"));
}
BENCHMARK(BM_ChoosingFromAFullRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
