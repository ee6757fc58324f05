// A disk held in memory: a length and a sparse map of the sectors that hold
// anything, every other sector reading as zeros. Tests, benchmarks and the
// fuzzer build partition tables in it without touching a file.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "disk/disk_sector_rw.h"

using Sector = std::array<std::uint8_t, kSectorSize>;

class MemoryDisk;

// Writes the disk into an empty file as an image of exactly its length:
// sectors never written stay holes, and a last sector that the length cuts
// short is written only as far as the length reaches. False when any step
// fails. Used for the sample disk's memory file and for test images.
bool SaveMemoryDisk(const MemoryDisk& disk, int fd);

class MemoryDisk : public DiskSectorRW {
public:
    explicit MemoryDisk(std::uint64_t lengthBytes = 0) : length(lengthBytes) {}

    // Any drive number opens this one disk.
    bool OpenPhysicalDrive(int) override;
    bool OpenVolume(const char*) override { return false; }
    void Close() override { open = false; }
    // Reads within the length only; a read that runs past the end fails, as
    // a short read from a real device does.
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override;
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }
    bool GetLength(std::uint64_t* outBytes) override;
    bool GetGeometry(DISK_GEOMETRY* out) override;

    // Building the image (not part of the device contract).
    Sector& At(std::uint64_t sector) { return sectors[sector]; }
    void SetLength(std::uint64_t lengthBytes) { length = lengthBytes; }
    std::uint64_t Length() const { return length; }
    const std::map<std::uint64_t, Sector>& Sectors() const { return sectors; }

    // What the reader did to it.
    std::uint64_t readCalls = 0;
    bool IsOpen() const { return open; }

    // Failure injection for tests: the next opens, length or geometry queries
    // fail while these are set.
    bool failOpen = false;
    bool failLength = false;
    bool failGeometry = false;

private:
    std::uint64_t length;
    std::map<std::uint64_t, Sector> sectors;
    bool open = false;
};
