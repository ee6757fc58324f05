#include "disk/mount_points.h"

#include <algorithm>
#include <libmount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Every entry of a parsed table, in its order.
template <typename Visit>
void ForEachFs(libmnt_table* table, Visit visit)
{
    libmnt_iter* it = mnt_new_iter(MNT_ITER_FORWARD);
    libmnt_fs* fs = nullptr;
    while (it != nullptr && mnt_table_next_fs(table, it, &fs) == 0)
        visit(fs);
    mnt_free_iter(it);
}

}  // namespace

MountTable MountTable::Read()
{
    MountTable out;
    if (libmnt_table* table = mnt_new_table_from_file("/proc/self/mountinfo")) {
        ForEachFs(table, [&out](libmnt_fs* fs) {
            const char* target = mnt_fs_get_target(fs);
            if (target != nullptr && mnt_fs_get_devno(fs) != 0)
                out.mounts.emplace_back(mnt_fs_get_devno(fs), target);
        });
        mnt_unref_table(table);
    }
    // /proc/swaps names each area by path; the path's device number says
    // which device it is (a swap file is on no device of its own).
    if (libmnt_table* table = mnt_new_table()) {
        if (mnt_table_parse_swaps(table, nullptr) == 0) {
            ForEachFs(table, [&out](libmnt_fs* fs) {
                const char* source = mnt_fs_get_source(fs);
                struct stat st {};
                if (source != nullptr && stat(source, &st) == 0 && S_ISBLK(st.st_mode))
                    out.swaps.push_back(st.st_rdev);
            });
        }
        mnt_unref_table(table);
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
