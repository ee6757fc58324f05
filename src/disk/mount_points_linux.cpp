#include "disk/mount_points.h"

#include <libmount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The mount points of devno, in the order the mount table lists them.
void AddMounts(dev_t devno, std::vector<std::string>* out)
{
    libmnt_table* table = mnt_new_table_from_file("/proc/self/mountinfo");
    if (table == nullptr)
        return;
    libmnt_iter* it = mnt_new_iter(MNT_ITER_FORWARD);
    libmnt_fs* fs = nullptr;
    while (it != nullptr && mnt_table_next_fs(table, it, &fs) == 0) {
        const char* target = mnt_fs_get_target(fs);
        if (mnt_fs_get_devno(fs) == devno && target != nullptr)
            out->push_back(target);
    }
    mnt_free_iter(it);
    mnt_unref_table(table);
}

// "[SWAP]" once when devno is an active swap area. /proc/swaps names each
// by path; the path's device number says which device it is.
void AddSwap(dev_t devno, std::vector<std::string>* out)
{
    libmnt_table* table = mnt_new_table();
    if (table == nullptr)
        return;
    if (mnt_table_parse_swaps(table, nullptr) == 0) {
        libmnt_iter* it = mnt_new_iter(MNT_ITER_FORWARD);
        libmnt_fs* fs = nullptr;
        while (it != nullptr && mnt_table_next_fs(table, it, &fs) == 0) {
            const char* source = mnt_fs_get_source(fs);
            struct stat st {};
            if (source != nullptr && stat(source, &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == devno) {
                out->push_back("[SWAP]");
                break;
            }
        }
        mnt_free_iter(it);
    }
    mnt_unref_table(table);
}

}  // namespace

std::vector<std::string> MountPointsOfDevice(unsigned major, unsigned minor)
{
    std::vector<std::string> mounts;
    const dev_t devno = makedev(major, minor);
    AddMounts(devno, &mounts);
    AddSwap(devno, &mounts);
    return mounts;
}
