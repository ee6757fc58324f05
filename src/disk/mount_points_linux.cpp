// libmount is loaded with dlopen the first time a mount table is read, not
// linked, so that a listing without the contents view does not pay for
// loading it. Loading it costs more than all the probing of a small disk
// (about 0.6 ms: it brings libselinux and libpcre2 along), so it is loaded
// only when the kernel's lists name one of the disk's partitions at all.
#include "disk/mount_points.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <libmount.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "disk/loaded_library.h"

namespace {

// The libmount calls this file makes, looked up once.
#define MNT_CALLS(X) \
    X(mnt_new_table_from_file) \
    X(mnt_new_table) \
    X(mnt_unref_table) \
    X(mnt_table_parse_swaps) \
    X(mnt_new_iter) \
    X(mnt_free_iter) \
    X(mnt_table_next_fs) \
    X(mnt_fs_get_target) \
    X(mnt_fs_get_source) \
    X(mnt_fs_get_devno)
struct Libmount {
    MNT_CALLS(SW_DECLARE_CALL)
};

// The calls, or nullptr when libmount is not installed. The library stays
// loaded for the rest of the run.
const Libmount* LoadLibmount()
{
    return LoadLibraryOnce<Libmount>("libmount.so.1", [](auto& api, auto find) { MNT_CALLS(SW_FIND_CALL) });
}

// Every entry of a parsed table, in its order.
template <typename Visit>
void ForEachFs(const Libmount& mnt, libmnt_table* table, Visit visit)
{
    libmnt_iter* it = mnt.mnt_new_iter(MNT_ITER_FORWARD);
    libmnt_fs* fs = nullptr;
    while (it != nullptr && mnt.mnt_table_next_fs(table, it, &fs) == 0)
        visit(fs);
    mnt.mnt_free_iter(it);
}

// The whole of a file of /proc, empty where it cannot be read. These files
// report a size of 0, so they are read until the end.
std::string ProcText(const char* path)
{
    std::string text;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

// Calls visit with each line of text, without its line break.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        visit(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// A field of mountinfo as it was before the kernel escaped it: "\\NNN" (three
// octal digits) is that byte.
std::string UnescapedField(std::string_view field)
{
    std::string out;
    for (std::size_t k = 0; k < field.size(); ++k) {
        const std::string_view digits = field.substr(k + 1, 3);
        if (field[k] == '\\' && digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos &&
            digits[0] <= '3') {
            out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
            k += 3;
        } else {
            out += field[k];
        }
    }
    return out;
}

}  // namespace

bool StatSourceDevice(std::string_view source, dev_t* device)
{
    if (source.substr(0, 5) != "/dev/")
        return false;
    struct stat st {};
    if (stat(std::string(source).c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    *device = st.st_rdev;
    return true;
}

bool MountInfoNamesAny(std::string_view mountinfo, const std::vector<dev_t>& devices,
                       const SourceDevice& sourceDevice)
{
    auto isOurs = [&](dev_t dev) { return std::find(devices.begin(), devices.end(), dev) != devices.end(); };
    bool named = false;
    ForEachLine(mountinfo, [&](std::string_view line) {
        if (named)
            return;
        // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw":
        // the mount id, the parent's id, the device, the root, the mount
        // point, its options, optional fields, "-", the file system type,
        // the source. The kernel escapes spaces in each field as \040.
        std::vector<std::string_view> fields;
        for (std::string_view rest = line; !rest.empty();) {
            const std::size_t space = rest.find(' ');
            fields.push_back(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        if (fields.size() < 3)
            return;
        const std::string_view field = fields[2];
        unsigned major = 0, minor = 0;
        const char* end = field.data() + field.size();
        auto [afterMajor, e1] = std::from_chars(field.data(), end, major);
        if (e1 != std::errc() || afterMajor == end || *afterMajor != ':')
            return;
        auto [afterMinor, e2] = std::from_chars(afterMajor + 1, end, minor);
        if (e2 != std::errc() || afterMinor != end)
            return;
        if (isOurs(makedev(major, minor))) {
            named = true;
            return;
        }
        for (std::size_t k = 6; k + 2 < fields.size(); ++k) {
            if (fields[k] != "-")
                continue;
            dev_t dev = 0;
            named = sourceDevice(UnescapedField(fields[k + 2]), &dev) && isOurs(dev);
            return;
        }
    });
    return named;
}

bool SwapsListAny(std::string_view swaps)
{
    // "Filename Type Size Used Priority", then one line per active area.
    const std::size_t heading = swaps.find('\n');
    return heading != std::string_view::npos && swaps.find_first_not_of("\n", heading) != std::string_view::npos;
}

MountTable MountTable::Read(const std::vector<dev_t>& devices)
{
    MountTable out;
    // What libmount would be asked below, looked at first in the kernel's
    // own words: a disk none of whose partitions is mounted, while no swap
    // is active, needs nothing more.
    const bool mounted = MountInfoNamesAny(ProcText("/proc/self/mountinfo"), devices);
    const bool swapping = SwapsListAny(ProcText("/proc/swaps"));
    if (!mounted && !swapping)
        return out;
    const Libmount* loaded = LoadLibmount();
    if (loaded == nullptr)
        return out;  // no library: nothing is known to be mounted
    const Libmount& mnt = *loaded;
    libmnt_table* table = mounted ? mnt.mnt_new_table_from_file("/proc/self/mountinfo") : nullptr;
    if (table != nullptr) {
        ForEachFs(mnt, table, [&](libmnt_fs* fs) {
            const char* target = mnt.mnt_fs_get_target(fs);
            if (target == nullptr)
                return;
            MountEntry entry;
            entry.device = mnt.mnt_fs_get_devno(fs);
            entry.target = target;
            // The source is looked at only where the number is none of the
            // disk's: a stat per mount is all it costs.
            const char* source = mnt.mnt_fs_get_source(fs);
            if (std::find(devices.begin(), devices.end(), entry.device) == devices.end() && source != nullptr &&
                !StatSourceDevice(source, &entry.sourceDevice))
                entry.sourceDevice = 0;
            out.mounts.push_back(std::move(entry));
        });
        mnt.mnt_unref_table(table);
    }
    // /proc/swaps names each area by path; the path's device number says
    // which device it is (a swap file is on no device of its own).
    table = swapping ? mnt.mnt_new_table() : nullptr;
    if (table != nullptr) {
        if (mnt.mnt_table_parse_swaps(table, nullptr) == 0) {
            ForEachFs(mnt, table, [&](libmnt_fs* fs) {
                const char* source = mnt.mnt_fs_get_source(fs);
                struct stat st {};
                if (source != nullptr && stat(source, &st) == 0 && S_ISBLK(st.st_mode))
                    out.swaps.push_back(st.st_rdev);
            });
        }
        mnt.mnt_unref_table(table);
    }
    return out;
}

std::vector<std::string> MountTable::MountPointsOf(unsigned major, unsigned minor) const
{
    const dev_t devno = makedev(major, minor);
    std::vector<std::string> found;
    for (const MountEntry& entry : mounts)
        if (devno != 0 && (entry.device == devno || entry.sourceDevice == devno))
            found.push_back(entry.target);
    if (std::find(swaps.begin(), swaps.end(), devno) != swaps.end())
        found.push_back("[SWAP]");
    return found;
}

const KernelPartition* KernelPartitionAt(const std::vector<KernelPartition>& parts, std::uint64_t offset,
                                         std::uint64_t length, std::uint64_t diskBytes)
{
    // The kernel counts in 512-byte units whatever the sector size.
    const KernelPartition* cut = nullptr;
    for (const KernelPartition& p : parts) {
        if ((p.devMajor == 0 && p.devMinor == 0) || p.start > UINT64_MAX / 512 || p.size > UINT64_MAX / 512 ||
            p.start * 512 != offset)
            continue;
        if (p.size * 512 == length)
            return &p;
        // Linux registers a partition that runs past the disk's end cut to
        // the disk's last whole 512-byte unit.
        if (p.size * 512 < length && p.size <= UINT64_MAX / 512 - p.start && p.start + p.size == diskBytes / 512 &&
            cut == nullptr)
            cut = &p;
    }
    return cut;
}
