// Makes reads of one file fail as a failing disk's reads fail, for the tests
// that prove no read error goes unsaid. Preloaded (LD_PRELOAD) into a
// program, or linked into a test program, it stands in front of pread,
// pread64 and read; every other file, and every read while the variables
// are unset, goes straight through.
//
//   SLICEWATCHER_FAULT_FILE  the file's path, as /proc/self/fd shows it
//   SLICEWATCHER_FAULTS      rules, separated by commas:
//     eio@START+LENGTH   a read that touches these bytes fails with EIO
//                        (the rule may be given for several ranges)
//     end@AT             the file seems to end at byte AT (a disk smaller
//                        than it says): reads stop there, 0 bytes past it
//     shrink@AT          the first read that reaches byte AT first cuts the
//                        file to AT bytes for real: a file that shrinks
//                        while it is read
//     partial            every read gives at most half the bytes asked
//     eintr              every other read is interrupted (EINTR) at once
//     eintr@START+LENGTH the first read that touches these bytes is
//                        interrupted (EINTR); those after it are not
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using ReadFn = ssize_t (*)(int, void*, size_t);

PreadFn RealPread()
{
    static PreadFn fn = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread64"));
    return fn;
}

ReadFn RealRead()
{
    static ReadFn fn = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
    return fn;
}

// Whether fd is the file named, and its path then.
bool IsFaultFile(int fd, std::string* path)
{
    const char* want = std::getenv("SLICEWATCHER_FAULT_FILE");
    if (want == nullptr || *want == '\0')
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    *path = target;
    return *path == want;
}

struct Range {
    unsigned long long start, length;
};

struct Rules {
    std::vector<Range> eio;
    std::vector<Range> eintrOnce;
    bool end = false;
    unsigned long long endAt = 0;
    bool shrink = false;
    unsigned long long shrinkAt = 0;
    bool partial = false;
    bool eintr = false;
};

Rules ParseRules()
{
    Rules r;
    const char* text = std::getenv("SLICEWATCHER_FAULTS");
    std::string all = text != nullptr ? text : "";
    std::size_t pos = 0;
    while (pos <= all.size()) {
        std::size_t comma = all.find(',', pos);
        std::string rule = all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        Range bad{};
        if (std::sscanf(rule.c_str(), "eio@%llu+%llu", &bad.start, &bad.length) == 2)
            r.eio.push_back(bad);
        else if (std::sscanf(rule.c_str(), "eintr@%llu+%llu", &bad.start, &bad.length) == 2)
            r.eintrOnce.push_back(bad);
        else if (std::sscanf(rule.c_str(), "end@%llu", &r.endAt) == 1)
            r.end = true;
        else if (std::sscanf(rule.c_str(), "shrink@%llu", &r.shrinkAt) == 1)
            r.shrink = true;
        else if (rule == "partial")
            r.partial = true;
        else if (rule == "eintr")
            r.eintr = true;
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return r;
}

// One read of count bytes at offset of the fault file, with the rules.
ssize_t FaultyPread(int fd, const std::string& path, void* buffer, size_t count, off_t offset)
{
    const Rules r = ParseRules();
    static bool interrupted = false;  // eintr: every other call
    if (r.eintr) {
        interrupted = !interrupted;
        if (interrupted) {
            errno = EINTR;
            return -1;
        }
    }
    const auto start = static_cast<unsigned long long>(offset);
    static bool interruptedOnce = false;  // eintr@: the first read that touches the range
    for (const Range& once : r.eintrOnce) {
        if (!interruptedOnce && count > 0 && start < once.start + once.length && once.start < start + count) {
            interruptedOnce = true;
            errno = EINTR;
            return -1;
        }
    }
    for (const Range& bad : r.eio) {
        if (count > 0 && start < bad.start + bad.length && bad.start < start + count) {
            errno = EIO;
            return -1;
        }
    }
    static bool shrunk = false;
    if (r.shrink && !shrunk && start + count > r.shrinkAt) {
        shrunk = true;
        if (truncate(path.c_str(), static_cast<off_t>(r.shrinkAt)) != 0)
            return -1;
    }
    if (r.end) {
        if (start >= r.endAt)
            return 0;
        if (start + count > r.endAt)
            count = static_cast<size_t>(r.endAt - start);
    }
    if (r.partial && count > 1)
        count = (count + 1) / 2;
    return RealPread()(fd, buffer, count, offset);
}

}  // namespace

extern "C" {

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    std::string path;
    if (!IsFaultFile(fd, &path))
        return RealPread()(fd, buffer, count, offset);
    return FaultyPread(fd, path, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    return pread64(fd, buffer, count, offset);
}

ssize_t read(int fd, void* buffer, size_t count)
{
    std::string path;
    if (!IsFaultFile(fd, &path))
        return RealRead()(fd, buffer, count);
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return RealRead()(fd, buffer, count);
    const ssize_t got = FaultyPread(fd, path, buffer, count, at);
    if (got > 0)
        lseek(fd, at + got, SEEK_SET);
    return got;
}

}  // extern "C"
