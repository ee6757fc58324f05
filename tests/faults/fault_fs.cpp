// A FUSE file system of one read-only file, disk.img, whose bytes are those
// of an image file, except where a read must fail or be slow: it answers
// EIO for the byte ranges named, answers reads of a delay range only after
// that many milliseconds (a disk spinning up), and does not answer reads of
// the stall range until it gets SIGUSR1 (a disk that hangs), so that a test
// can also kill it while a reader waits, as a disk goes away mid-read.
// Under a loop device its failures and delays reach a program as the
// kernel's own.
//
//   fault_fs IMAGE MOUNTPOINT [--eio START+LENGTH]... [--delay START+LENGTH MS]
//            [--stall START+LENGTH NOTICE]
//
// A stalled read first writes "stalled\n" to the file NOTICE; once SIGUSR1
// has come, reads of the stall range are answered as any other. Runs in the
// foreground, single-threaded, until it is unmounted or killed.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

struct Range {
    unsigned long long start = 0, length = 0;
    bool Touches(unsigned long long at, unsigned long long count) const
    {
        return count > 0 && at < start + length && start < at + count;
    }
};

struct State {
    int image = -1;
    off_t size = 0;
    std::vector<Range> eio;
    bool delay = false;
    Range delayRange;
    unsigned long milliseconds = 0;
    bool stall = false;
    Range stallRange;
    std::string notice;
};

State state;
// Set by SIGUSR1, which stays blocked except while a read stalls.
volatile sig_atomic_t released = 0;

void Release(int)
{
    released = 1;
}
constexpr const char* kFile = "/disk.img";

int GetAttr(const char* path, struct stat* st, struct fuse_file_info*)
{
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0555;
        st->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, kFile) != 0)
        return -ENOENT;
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = state.size;
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
            enum fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, kFile + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int Open(const char* path, struct fuse_file_info* fi)
{
    if (std::strcmp(path, kFile) != 0)
        return -ENOENT;
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    return 0;
}

int Read(const char*, char* buffer, size_t count, off_t offset, struct fuse_file_info*)
{
    const auto at = static_cast<unsigned long long>(offset);
    if (state.stall && !released && state.stallRange.Touches(at, count)) {
        // Say so, then answer nothing until SIGUSR1 (or the daemon's death).
        FILE* f = std::fopen(state.notice.c_str(), "w");
        if (f != nullptr) {
            std::fputs("stalled\n", f);
            std::fclose(f);
        }
        sigset_t waiting;
        sigprocmask(SIG_SETMASK, nullptr, &waiting);
        sigdelset(&waiting, SIGUSR1);
        while (!released)
            sigsuspend(&waiting);
    }
    if (state.delay && state.delayRange.Touches(at, count)) {
        struct timespec wait {
            static_cast<time_t>(state.milliseconds / 1000), static_cast<long>(state.milliseconds % 1000) * 1000000
        };
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    for (const Range& bad : state.eio)
        if (bad.Touches(at, count))
            return -EIO;
    const ssize_t got = pread(state.image, buffer, count, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

bool ParseRange(const char* text, Range* out)
{
    return std::sscanf(text, "%llu+%llu", &out->start, &out->length) == 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fault_fs IMAGE MOUNTPOINT [--eio START+LENGTH]... "
                             "[--delay START+LENGTH MS] [--stall START+LENGTH NOTICE]\n");
        return 2;
    }
    state.image = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (state.image < 0 || fstat(state.image, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    state.size = st.st_size;
    for (int i = 3; i < argc; ++i) {
        Range r;
        if (std::strcmp(argv[i], "--eio") == 0 && i + 1 < argc && ParseRange(argv[i + 1], &r)) {
            state.eio.push_back(r);
            ++i;
        } else if (std::strcmp(argv[i], "--delay") == 0 && i + 2 < argc && ParseRange(argv[i + 1], &r)) {
            state.delay = true;
            state.delayRange = r;
            state.milliseconds = std::strtoul(argv[i + 2], nullptr, 10);
            i += 2;
        } else if (std::strcmp(argv[i], "--stall") == 0 && i + 2 < argc && ParseRange(argv[i + 1], &r)) {
            state.stall = true;
            state.stallRange = r;
            state.notice = argv[i + 2];
            i += 2;
        } else {
            std::fprintf(stderr, "fault_fs: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    // SIGUSR1 is taken only inside a stalled read, so that none is lost
    // between the check and the wait.
    struct sigaction release {};
    release.sa_handler = Release;
    sigaction(SIGUSR1, &release, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    struct fuse_operations ops {};
    ops.getattr = GetAttr;
    ops.open = Open;
    ops.read = Read;
    ops.readdir = ReadDir;
    // Foreground, one thread, read-only; the kernel may cache nothing that a
    // test did not ask for.
    char* fuseArgv[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-s"), const_cast<char*>("-o"),
                        const_cast<char*>("ro,fsname=slicewatcher-faults"), argv[2], nullptr};
    return fuse_main(6, fuseArgv, &ops, nullptr);
}
