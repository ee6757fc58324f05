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

}  // namespace

bool MountInfoNamesAny(std::string_view mountinfo, const std::vector<dev_t>& devices)
{
    bool named = false;
    ForEachLine(mountinfo, [&](std::string_view line) {
        // "36 35 98:0 /mnt1 /mnt2 rw ...": the mount id, the parent's id,
        // then the device; none of the three holds a space.
        std::string_view field = line;
        for (int skip = 0; skip < 2; ++skip) {
            const std::size_t space = field.find(' ');
            field = space == std::string_view::npos ? std::string_view() : field.substr(space + 1);
        }
        field = field.substr(0, field.find(' '));
        unsigned major = 0, minor = 0;
        const char* end = field.data() + field.size();
        auto [afterMajor, e1] = std::from_chars(field.data(), end, major);
        if (e1 != std::errc() || afterMajor == end || *afterMajor != ':')
            return;
        auto [afterMinor, e2] = std::from_chars(afterMajor + 1, end, minor);
        if (e2 == std::errc() && afterMinor == end &&
            std::find(devices.begin(), devices.end(), makedev(major, minor)) != devices.end())
            named = true;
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
            if (target != nullptr && mnt.mnt_fs_get_devno(fs) != 0)
                out.mounts.emplace_back(mnt.mnt_fs_get_devno(fs), target);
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
    for (const auto& [dev, target] : mounts)
        if (dev == devno)
            found.push_back(target);
    if (std::find(swaps.begin(), swaps.end(), devno) != swaps.end())
        found.push_back("[SWAP]");
    return found;
}
