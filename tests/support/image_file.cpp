/*
 * Writes and reads whole files through POSIX descriptors, folding the result of every step, close
 * included, into one bool.
 */
#include "support/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteImageFile(const MemoryDisk& disk, const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = SaveMemoryDisk(disk, fd);
    // The close stands first so that a failed save cannot short-circuit it and leak the
    // descriptor.
    return close(fd) == 0 && ok;
}

bool ReadFileState(const std::string& path, FileState* state)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    state->modified = st.st_mtim;
    state->bytes.clear();
    char buf[1 << 16];
    ssize_t got;
    // Zero means end of file; a negative result clears ok, which ends the loop with the bytes read
    // so far.
    while (ok && (got = read(fd, buf, sizeof buf)) != 0) {
        ok = got > 0;
        if (ok)
            state->bytes.append(buf, static_cast<std::size_t>(got));
    }
    return close(fd) == 0 && ok;
}

bool operator==(const FileState& a, const FileState& b)
{
    return a.bytes == b.bytes && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}
