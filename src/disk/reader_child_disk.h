// Linux: a disk whose sectors are read by a child process of its own, so
// that a read that never returns holds up that child and nothing else.
//
// The kernel makes a process that closes the last descriptor of a block
// device wait for a read of it under way, and a thread blocked in such a
// read keeps its process from ending until the read does. Here the child
// holds a copy of the disk's descriptor and does every read with pread; the
// program asks it for bytes over a socket and waits on that socket only,
// which the end of the program interrupts. The child was forked from a
// program with threads, so it only calls what is safe there (read, write,
// pread, dup2, close, _exit and their like); its buffer is allocated
// before the fork.
//
// Everything but the sectors (length, sector sizes, geometry, the kernel's
// partitions, mount points, contents) is asked of the disk opened in this
// process, as DiskSectorLinux answers it; none of those reads a sector but
// the contents probe.
//
// The program never holds the last descriptor of a disk whose read may be
// under way: the reader forks a keeper, a child of its own that holds a
// copy of the disk too and does nothing else. The program closes its copy
// first and then tells the keeper it may go; a program that ends without
// telling it (a signal) is outlived by the keeper, which waits until the
// program is gone. So even a reader killed in the middle of a read, at any
// moment, leaves the last close (and its wait for the read) to the keeper.
// Neither child takes the terminal's signals (each is a process group of
// its own): Ctrl+C ends the program, and a reader that waits for a read
// ends once the read does.
#pragma once

#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <vector>

#include "disk/disk_sector_linux.h"

class ReaderChildDisk : public DiskSectorRW {
public:
    // Which disks are read by a child: every one (the window, whose reads
    // run on worker threads), or block devices only (the lister: an image
    // file's last close waits for nothing, and the fork would cost it more
    // than its whole read).
    enum class Readers { Always, BlockDevicesOnly };

    explicit ReaderChildDisk(Readers readers = Readers::Always);
    ~ReaderChildDisk() override;

    // Opens the drive as DiskSectorLinux opens it, then starts its reader.
    bool OpenDrive(const DriveMap& drives, int driveNumber) override;
    bool OpenPath(const char* path, std::uint32_t imageSectorSize = kSectorSize,
                  std::uint32_t imagePhysicalSectorSize = 0);
    bool OpenVolume(const char*) override { return false; }
    // The reader ends once it has answered what it was asked: at once when
    // it waits for a request, after its read when one is under way.
    void Close() override;
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override;
    // As DiskSectorLinux says it; when the reader went away before it
    // answered, kReaderKilledBy - SIGNAL or kReaderEnded (EIO for a reader
    // that answered what was not asked), and EBADF for every read after.
    int LastReadError() const override { return direct ? opened.LastReadError() : readError; }
    // This program never writes; a disk read in a child does not either.
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }
    bool GetGeometry(DISK_GEOMETRY* out) override { return opened.GetGeometry(out); }
    bool GetLength(std::uint64_t* outBytes) override { return opened.GetLength(outBytes); }
    std::uint32_t GetSectorSize() const override { return opened.GetSectorSize(); }
    std::uint32_t GetPhysicalSectorSize() const override { return opened.GetPhysicalSectorSize(); }
    bool GetKernelPartitions(std::vector<KernelPartition>* out) override { return opened.GetKernelPartitions(out); }
    bool GetKernelRules(KernelRules* out) override { return opened.GetKernelRules(out); }
    void ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out) override
    {
        opened.ProbeContents(offset, length, out);
    }
    bool GetMountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out) override
    {
        return opened.GetMountPoints(offset, length, out);
    }

    // The reader's process id while the disk is open, else -1 (and -1 for
    // an image file read in the program).
    pid_t ReaderProcessId() const { return reader; }

    // The most bytes one request asks of the reader: longer reads are split.
    static constexpr std::uint32_t kChunkBytes = 256 * 1024;

private:
    // Forks the reader over the disk just opened (none for an image file
    // where only block devices get one); false (closed, errno set) when it
    // could not be started.
    bool StartReader();
    // The reader stopped answering: no read is asked of it any more, and
    // readError says how it ended.
    void LoseReader(bool answeredWrong);

    Readers readers;
    DiskSectorLinux opened;
    bool direct = false;  // an image file read in the program
    int socket = -1;  // this side of the reader's socket pair
    pid_t reader = -1;
    int readError = 0;
    // The program's side of the keeper's cue (see StartReader).
    int keeperCue = -1;
    // The reader's buffer, allocated here: it may not allocate once forked.
    std::vector<char> childBuffer;
};
