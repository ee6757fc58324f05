// A disk read by a child process: the same bytes and failures as the Linux
// backend reading it itself, a reader that holds nothing of the program's
// but the disk, and one that goes away is a failed read.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "disk/reader_child_disk.h"
#include "support/temp_path.h"

namespace {

// An image of `bytes` bytes, each byte a function of its offset, so that a
// read from the wrong place shows.
std::string PatternImage(const TempDir& dir, std::size_t bytes)
{
    std::string path = dir.File("disk.img");
    std::vector<char> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes));
    return path;
}

// The process's descriptors as /proc shows them: number and target.
std::vector<std::pair<std::string, std::string>> DescriptorsOf(pid_t pid)
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        char target[4096];
        const ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
        out.emplace_back(e->d_name, n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "");
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// Whether the process has ended: gone, or a zombie nobody waited for yet.
bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

bool WaitUntilEnded(pid_t pid)
{
    // Liveness only: a reader that waits for nothing ends at once.
    for (int i = 0; i < 1000 && !Ended(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Ended(pid);
}

constexpr std::size_t kImageBytes = 3 * ReaderChildDisk::kChunkBytes + 300;

// The processes but `except` that hold a descriptor of the file, by /proc.
std::vector<pid_t> HoldersOf(const std::string& file, pid_t except)
{
    std::vector<pid_t> holders;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return holders;
    while (dirent* e = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0 || pid == except)
            continue;
        for (const auto& fd : DescriptorsOf(pid)) {
            if (fd.second == file) {
                holders.push_back(pid);
                break;
            }
        }
    }
    closedir(proc);
    return holders;
}

bool WaitUntilHeldByNone(const std::string& file)
{
    // Liveness only: a keeper let go ends at once.
    for (int i = 0; i < 1000 && !HoldersOf(file, -1).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return HoldersOf(file, -1).empty();
}

TEST(ReaderChildDisk, ReadsWhatTheBackendReadsItself)
{
    TempDir dir;
    const std::string image = PatternImage(dir, kImageBytes);
    struct Case {
        const char* what;
        std::uint32_t unit;
        std::uint64_t sector;
        std::uint32_t bytes;
    } cases[] = {
        {"sector 0", 512, 0, 512},
        {"a page further on", 512, 9, 4096},
        {"more than one request holds", 512, 1, 2 * ReaderChildDisk::kChunkBytes + 1024},
        {"4096-byte sectors", 4096, 3, 8192},
        {"the sector the file ends in", 512, kImageBytes / 512, 512},
        {"far past the end", 512, 1u << 30, 512},
        {"beyond what an offset holds", 512, ~0ull / 256, 512},
    };
    for (const Case& c : cases) {
        DiskSectorLinux direct;
        ReaderChildDisk child;
        ASSERT_TRUE(direct.OpenPath(image.c_str(), c.unit)) << c.what;
        ASSERT_TRUE(child.OpenPath(image.c_str(), c.unit)) << c.what;
        EXPECT_EQ(child.GetSectorSize(), direct.GetSectorSize()) << c.what;
        std::uint64_t childBytes = 0, directBytes = 1;
        EXPECT_TRUE(child.GetLength(&childBytes) && direct.GetLength(&directBytes));
        EXPECT_EQ(childBytes, directBytes) << c.what;
        std::vector<char> want(c.bytes, 'w'), got(c.bytes, 'g');
        const bool wantOk = direct.ReadSector(c.sector, want.data(), c.bytes);
        EXPECT_EQ(child.ReadSector(c.sector, got.data(), c.bytes), wantOk) << c.what;
        if (wantOk)
            EXPECT_TRUE(got == want) << c.what;
        else
            EXPECT_EQ(child.LastReadError(), direct.LastReadError()) << c.what;
    }
}

// The reader may outlive the program while a read hangs: it keeps nothing
// open but the disk and its socket (no pipe a caller waits on, no terminal),
// takes none of the terminal's signals, and ends when the disk is closed.
TEST(ReaderChildDisk, TheReaderHoldsOnlyTheDiskAndEndsWithIt)
{
    TempDir dir;
    const std::string image = PatternImage(dir, kImageBytes);
    ReaderChildDisk disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    const pid_t reader = disk.ReaderProcessId();
    ASSERT_GT(reader, 0);
    EXPECT_NE(reader, getpid());
    // A process group of its own: a terminal's Ctrl+C, sent to the
    // program's group, does not reach it.
    EXPECT_EQ(getpgid(reader), reader);
    char* real = realpath(image.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const auto fds = DescriptorsOf(reader);
    ASSERT_EQ(fds.size(), 2u);
    EXPECT_EQ(fds[0].first, "0");
    EXPECT_EQ(fds[0].second, real);
    EXPECT_EQ(fds[1].first, "1");
    EXPECT_EQ(fds[1].second.rfind("socket:", 0), 0u) << fds[1].second;
    std::free(real);
    char sector[512];
    EXPECT_TRUE(disk.ReadSector(0, sector, sizeof sector));
    disk.Close();
    EXPECT_EQ(disk.ReaderProcessId(), -1);
    EXPECT_TRUE(WaitUntilEnded(reader));
}

// A reader that went away (killed, or the disk's process ended) makes a
// failed read that says how it ended, never a signal that ends the program
// nor the disk's fault; the disk's length is still known, and the close
// leaves the program holding nothing of the disk.
TEST(ReaderChildDisk, AReaderThatWentAwayIsAFailedReadThatSaysHow)
{
    TempDir dir;
    const std::string image = PatternImage(dir, kImageBytes);
    for (const int signal : {SIGKILL, SIGTERM}) {
        ReaderChildDisk disk;
        ASSERT_TRUE(disk.OpenPath(image.c_str()));
        const pid_t reader = disk.ReaderProcessId();
        ASSERT_EQ(kill(reader, signal), 0);
        ASSERT_TRUE(WaitUntilEnded(reader));
        char sector[512];
        EXPECT_FALSE(disk.ReadSector(0, sector, sizeof sector));
        EXPECT_EQ(disk.LastReadError(), kReaderKilledBy - signal);
        EXPECT_EQ(disk.ReaderProcessId(), -1);
        EXPECT_FALSE(disk.ReadSector(1, sector, sizeof sector));
        EXPECT_EQ(disk.LastReadError(), EBADF);
        std::uint64_t bytes = 0;
        EXPECT_TRUE(disk.GetLength(&bytes));
        EXPECT_EQ(bytes, kImageBytes);
        disk.Close();
        char* real = realpath(image.c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        for (const auto& fd : DescriptorsOf(getpid()))
            EXPECT_NE(fd.second, real) << "descriptor " << fd.first;
        std::free(real);
    }
}

// The reader killed at any moment (here before any read) never leaves the
// program the last holder of the disk, whose close would wait for a read
// the kernel still makes: a keeper holds it too, until the program has
// closed its copy, or until the program has ended when it ends without
// closing it (a signal); then the keeper goes.
TEST(ReaderChildDisk, AKilledReaderLeavesTheLastCloseToAKeeper)
{
    TempDir dir;
    const std::string image = PatternImage(dir, kImageBytes);
    char* real = realpath(image.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string file = real;
    std::free(real);
    for (const bool programKilled : {false, true}) {
        SCOPED_TRACE(programKilled ? "the program killed" : "the disk closed");
        // The program: this process, or a child of it that is killed.
        int cue[2];
        ASSERT_EQ(pipe(cue), 0);
        const pid_t program = programKilled ? fork() : getpid();
        ASSERT_GE(program, 0);
        if (program == 0) {
            ReaderChildDisk disk;
            const std::int32_t reader = disk.OpenPath(image.c_str()) ? disk.ReaderProcessId() : -1;
            if (write(cue[1], &reader, sizeof reader) != sizeof reader)
                _exit(1);
            pause();  // until killed
            _exit(1);
        }
        ReaderChildDisk disk;
        std::int32_t reader = -1;
        if (programKilled) {
            ASSERT_EQ(read(cue[0], &reader, sizeof reader), static_cast<ssize_t>(sizeof reader));
        } else {
            ASSERT_TRUE(disk.OpenPath(image.c_str()));
            reader = disk.ReaderProcessId();
        }
        close(cue[0]);
        close(cue[1]);
        ASSERT_GT(reader, 0);
        ASSERT_EQ(kill(reader, SIGKILL), 0);
        ASSERT_TRUE(WaitUntilEnded(reader));
        const std::vector<pid_t> keepers = HoldersOf(file, program);
        EXPECT_EQ(keepers.size(), 1u);
        if (programKilled) {
            ASSERT_EQ(kill(program, SIGKILL), 0);
            int status = 0;
            ASSERT_EQ(waitpid(program, &status, 0), program);
        } else {
            disk.Close();
        }
        EXPECT_TRUE(WaitUntilHeldByNone(file));
    }
}

// The lister's kind reads block devices only through a reader: an image
// file is read in the program, as DiskSectorLinux reads it.
TEST(ReaderChildDisk, BlockDevicesOnlyReadsAnImageFileInTheProgram)
{
    TempDir dir;
    const std::string image = PatternImage(dir, kImageBytes);
    ReaderChildDisk disk(ReaderChildDisk::Readers::BlockDevicesOnly);
    DiskSectorLinux direct;
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    ASSERT_TRUE(direct.OpenPath(image.c_str()));
    EXPECT_EQ(disk.ReaderProcessId(), -1);
    std::vector<char> want(4096, 'w'), got(4096, 'g');
    EXPECT_TRUE(direct.ReadSector(3, want.data(), 4096));
    EXPECT_TRUE(disk.ReadSector(3, got.data(), 4096));
    EXPECT_TRUE(got == want);
    EXPECT_FALSE(disk.ReadSector(kImageBytes / 512, got.data(), 4096));
    EXPECT_EQ(disk.LastReadError(), kReadEndedEarly);
}

TEST(ReaderChildDisk, WhatDoesNotOpenStartsNoReader)
{
    TempDir dir;
    ReaderChildDisk disk;
    EXPECT_FALSE(disk.OpenPath(dir.File("missing.img").c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(disk.ReaderProcessId(), -1);
    EXPECT_FALSE(disk.OpenPath(dir.path.c_str()));
    EXPECT_EQ(errno, EISDIR);
}

}  // namespace
