/*
 * Writes a crafted disk out as an image file and captures a file's bytes and modification time, so
 * that two captures can show whether anything wrote in between.
 */
#include "image_file.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteImageFile(const MemoryDisk& disk, const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Setting the length first makes every sector that is not written below read back as zeros.
    bool ok = ftruncate(fd, static_cast<off_t>(disk.Length())) == 0;
    for (const auto& [sector, bytes] : disk.Sectors()) {
        std::uint64_t offset = sector * kSectorSize;
        if (!ok || offset >= disk.Length())
            break;
        // The last sector of an image whose length is no multiple of 512
        // is written only as far as the image reaches.
        std::uint64_t length = std::min<std::uint64_t>(kSectorSize, disk.Length() - offset);
        ok = pwrite(fd, bytes.data(), length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length);
    }
    // close stands first so that it runs after a failure too.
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
    // Reads to the end, not to st_size, which is 0 for a block device.
    while (ok && (got = read(fd, buf, sizeof buf)) != 0) {
        ok = got > 0;
        if (ok)
            state->bytes.append(buf, static_cast<std::size_t>(got));
    }
    return close(fd) == 0 && ok;
}

bool operator==(const FileState& a, const FileState& b)
{
    // A rewrite with the same bytes can still show in the time.
    return a.bytes == b.bytes && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}
