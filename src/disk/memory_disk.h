// A disk held in memory: a length, a sector size and a sparse map of the
// sectors that hold anything, every other sector reading as zeros. Tests,
// benchmarks and the fuzzer build partition tables in it without touching a
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "disk/disk_sector_rw.h"

// The bytes of one sector, zero-filled: 512 of them unless a size is given,
// as many as the disk's sector size for a sector of a MemoryDisk.
class Sector {
public:
    explicit Sector(std::uint32_t size = kSectorSize) : bytes(size, 0) {}

    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return bytes.size(); }
    std::uint8_t& operator[](std::size_t i) { return bytes[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes[i]; }
    void fill(std::uint8_t value) { bytes.assign(bytes.size(), value); }
    auto begin() { return bytes.begin(); }
    auto end() { return bytes.end(); }
    auto begin() const { return bytes.begin(); }
    auto end() const { return bytes.end(); }
    void resize(std::uint32_t size) { bytes.resize(size, 0); }

private:
    std::vector<std::uint8_t> bytes;
};

class MemoryDisk;

// Writes the disk into an empty file as an image of exactly its length:
// sectors never written stay holes, and a last sector that the length cuts
// short is written only as far as the length reaches. False when any step
// fails. Used for the sample disk's memory file and for test images.
bool SaveMemoryDisk(const MemoryDisk& disk, int fd);

// What SaveMemoryDisk writes, for each platform's file calls: every stored
// sector at its byte offset, cut where the length ends, in order; a sector
// wholly past the end is left out. False as soon as write is.
using ImagePieceWriter = std::function<bool(std::uint64_t offset, const std::uint8_t* bytes, std::size_t length)>;
bool WriteImagePieces(const MemoryDisk& disk, const ImagePieceWriter& write);

class MemoryDisk : public DiskSectorRW {
public:
    // sectorSize is the unit of every sector number; sizes outside
    // 512..kMaxSectorSize or not a power of two are taken as 512.
    explicit MemoryDisk(std::uint64_t lengthBytes = 0, std::uint32_t sectorSize = kSectorSize);

    // Any drive number opens this one disk.
    bool OpenPhysicalDrive(int) override;
    bool OpenVolume(const char*) override { return false; }
    void Close() override { open = false; }
    // Reads at sector × the sector size, within the length only; a read that
    // runs past the end fails, as a short read from a real device does.
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override;
    // EBADF while closed, kReadEndedEarly past the end, or the value of a
    // sector of readErrors.
    int LastReadError() const override { return readError; }
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }
    bool GetLength(std::uint64_t* outBytes) override;
    bool GetGeometry(DISK_GEOMETRY* out) override;
    std::uint32_t GetSectorSize() const override { return sectorSize; }
    // The fake system view: kernelPartitions, when set.
    bool GetKernelPartitions(std::vector<KernelPartition>* out) override
    {
        if (!kernelPartitions)
            return false;
        *out = *kernelPartitions;
        return true;
    }
    // kernelRules, while kernelPartitions is set.
    bool GetKernelRules(KernelRules* out) override
    {
        if (!kernelPartitions)
            return false;
        *out = kernelRules;
        return true;
    }
    // The fake system view: the answer of contents for a range that starts
    // at one of its byte offsets, "none found" for any other range, while
    // contents is set; unknown otherwise. onProbe hears of each range asked.
    void ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out) override;
    // mounts of a range that starts at one of its byte offsets, while
    // kernelPartitions is set (a disk the system uses).
    bool GetMountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out) override;
    // The logical size unless SetPhysicalSectorSize said a larger one.
    std::uint32_t GetPhysicalSectorSize() const override
    {
        return physicalSectorSize > sectorSize ? physicalSectorSize : sectorSize;
    }

    // Building the image (not part of the device contract). A sector made
    // by At holds SectorSize() bytes.
    Sector& At(std::uint64_t sector);
    void SetLength(std::uint64_t lengthBytes) { length = lengthBytes; }
    std::uint64_t Length() const { return length; }
    // Changes the unit; sectors already written keep their first bytes and
    // are cut or zero-filled to the new size. Refused sizes leave it as it is.
    void SetSectorSize(std::uint32_t bytes);
    std::uint32_t SectorSize() const { return sectorSize; }
    // The disk's physical sector: any size that a device may report, even
    // one no disk has; 0 makes it the logical size again.
    void SetPhysicalSectorSize(std::uint32_t bytes) { physicalSectorSize = bytes; }
    const std::map<std::uint64_t, Sector>& Sectors() const { return sectors; }

    // What the reader did to it.
    std::uint64_t readCalls = 0;
    std::uint64_t bytesRead = 0;  // asked for by all read calls, failed ones too
    bool IsOpen() const { return open; }

    // Failure injection for tests: the next opens, length or geometry queries
    // fail while these are set.
    bool failOpen = false;
    bool failLength = false;
    bool failGeometry = false;
    // A read that covers one of these sectors fails with its errno value
    // (EIO for a bad sector), as a real disk's read does.
    std::map<std::uint64_t, int> readErrors;
    // The partitions the system is said to use for this disk; none is a disk
    // the system has no view of, as an image file.
    std::optional<std::vector<KernelPartition>> kernelPartitions;
    KernelRules kernelRules;
    // What each partition holds and where it is mounted, by byte offset.
    std::optional<std::map<std::uint64_t, PartitionContents>> contents;
    std::map<std::uint64_t, std::vector<std::string>> mounts;
    // Called with each byte range ProbeContents is asked for.
    std::function<void(std::uint64_t offset, std::uint64_t length)> onProbe;

private:
    std::uint64_t length;
    std::uint32_t sectorSize = kSectorSize;
    std::uint32_t physicalSectorSize = 0;
    std::map<std::uint64_t, Sector> sectors;
    bool open = false;
    int readError = 0;
};
