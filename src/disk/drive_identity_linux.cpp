// Linux: a block device's identity from udev's database (libudev, loaded
// the first time a listing asks) and /sys; an image file's from the file.
#include <libudev.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

#include "disk/block_device_identity.h"
#include "disk/drive_map.h"
#include "disk/loaded_library.h"

namespace {

#define LIBUDEV_CALLS(X)                                                                               \
    X(udev_new) X(udev_unref) X(udev_device_new_from_subsystem_sysname) X(udev_device_unref)           \
    X(udev_device_get_is_initialized) X(udev_device_get_properties_list_entry)                         \
    X(udev_device_get_devlinks_list_entry) X(udev_list_entry_get_next) X(udev_list_entry_get_name)     \
    X(udev_list_entry_get_value)

struct Libudev {
    LIBUDEV_CALLS(SW_DECLARE_CALL)
};

const Libudev* LoadLibudev()
{
    return LoadLibraryOnce<Libudev>("libudev.so.1", [](Libudev& api, auto find) { LIBUDEV_CALLS(SW_FIND_CALL) });
}

class SystemSource : public BlockDeviceSource {
public:
    ~SystemSource() override
    {
        if (context_ != nullptr)
            LoadLibudev()->udev_unref(context_);
    }

    bool UdevRecordOf(const std::string& name, UdevRecord* out) override
    {
        const Libudev* api = LoadLibudev();
        if (api == nullptr)
            return false;
        if (context_ == nullptr)
            context_ = api->udev_new();
        if (context_ == nullptr)
            return false;
        udev_device* device = api->udev_device_new_from_subsystem_sysname(context_, "block", name.c_str());
        if (device == nullptr)
            return false;
        // A device udevd never handled (or no udevd, or no database to read
        // in this mount namespace) has only the kernel's uevent properties.
        const bool initialized = api->udev_device_get_is_initialized(device) > 0;
        if (initialized) {
            *out = UdevRecord{};
            for (udev_list_entry* e = api->udev_device_get_properties_list_entry(device); e != nullptr;
                 e = api->udev_list_entry_get_next(e)) {
                const char* value = api->udev_list_entry_get_value(e);
                out->properties[api->udev_list_entry_get_name(e)] = value != nullptr ? value : "";
            }
            for (udev_list_entry* e = api->udev_device_get_devlinks_list_entry(device); e != nullptr;
                 e = api->udev_list_entry_get_next(e))
                out->links.push_back(api->udev_list_entry_get_name(e));
        }
        api->udev_device_unref(device);
        return initialized;
    }

    bool SysfsAttribute(const std::string& name, const std::string& attribute, std::string* value) override
    {
        std::ifstream in(Dir(name) + "/" + attribute);
        if (!in)
            return false;
        // Attributes are short; a page is more than any of them holds.
        std::string text(4096, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        *value = text;
        return true;
    }

    std::string SysfsDevicePath(const std::string& name) override
    {
        char resolved[PATH_MAX];
        return realpath(Dir(name).c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
    }

private:
    static std::string Dir(const std::string& name) { return "/sys/class/block/" + name; }
    udev* context_ = nullptr;
};

// The kernel's name of the block device with this number ("sda"), from
// the /sys/dev/block/MAJOR:MINOR link.
std::string BlockDeviceName(dev_t number)
{
    const std::string link = "/sys/dev/block/" + std::to_string(major(number)) + ":" + std::to_string(minor(number));
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return "";
    const std::string text(target, static_cast<std::size_t>(length));
    return text.substr(text.rfind('/') + 1);
}

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
}

}  // namespace

BlockDeviceSource& SystemBlockDeviceSource()
{
    static SystemSource source;
    return source;
}

DriveIdentity LookUpDriveIdentity(const DriveEntry& drive)
{
    DriveIdentity id;
    // The sample disk is opened from elsewhere than it is named, and is no disk.
    if (drive.openPath != drive.path)
        return id;
    struct stat st {};
    if (stat(drive.openPath.c_str(), &st) != 0)
        return id;
    if (S_ISBLK(st.st_mode)) {
        const std::string name = BlockDeviceName(st.st_rdev);
        if (!name.empty())
            return BlockDeviceIdentity(SystemBlockDeviceSource(), name, AbsolutePath(drive.path));
        id.path = AbsolutePath(drive.path);
        return id;
    }
    ImageFileIdentity(drive.openPath, &id);
    return id;
}
