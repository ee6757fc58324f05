// libmount is loaded with dlopen the first time a mount table is read, not
// linked, so that a listing without the contents view does not pay for
// loading it.
#include "disk/mount_points.h"

#include <algorithm>
#include <libmount.h>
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

}  // namespace

MountTable MountTable::Read()
{
    MountTable out;
    const Libmount* loaded = LoadLibmount();
    if (loaded == nullptr)
        return out;  // no library: nothing is known to be mounted
    const Libmount& mnt = *loaded;
    if (libmnt_table* table = mnt.mnt_new_table_from_file("/proc/self/mountinfo")) {
        ForEachFs(mnt, table, [&](libmnt_fs* fs) {
            const char* target = mnt.mnt_fs_get_target(fs);
            if (target != nullptr && mnt.mnt_fs_get_devno(fs) != 0)
                out.mounts.emplace_back(mnt.mnt_fs_get_devno(fs), target);
        });
        mnt.mnt_unref_table(table);
    }
    // /proc/swaps names each area by path; the path's device number says
    // which device it is (a swap file is on no device of its own).
    if (libmnt_table* table = mnt.mnt_new_table()) {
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
