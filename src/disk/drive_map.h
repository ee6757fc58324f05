// The drive map: which disk a drive number stands for. On Windows drive N is
// "\\.\PhysicalDriveN", so the numbers may have gaps; on Linux drive N is the
// N-th whole disk of the machine in natural name order; on both it is the
// N-th path the command line named when there are any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A Windows system numbers its physical drives 0..31, and so do we.
inline constexpr int kMaxDrives = 32;

struct DriveEntry {
    std::string path;      // what the user sees: "/dev/sda", "disk.img", "(demo)"
    std::string openPath;  // what is opened; differs from path only for the sample disk
    // The sector size of an image this entry is known to hold (a disk built
    // in memory); 0 when the map's image sector size applies.
    std::uint32_t imageSectorSize = 0;
    // The drive number: the N of "\\.\PhysicalDriveN" for a disk Windows
    // numbered, otherwise the entry's position in the map. The map sets it.
    int number = 0;
    // Named by the user (on the command line, or opened or dropped on the
    // window as an image): a new reading of the machine's disks keeps it.
    bool kept = false;
};

// The sector sizes an image file may be read with: 512, 1024, 2048, 4096.
bool IsValidSectorSize(std::uint32_t bytes);

class DriveMap {
public:
    // The program's map: what the disk holders open unless given another.
    static DriveMap& Get();

    // Replaces the map with the machine's whole disks, found in sysBlockDir
    // (/sys/block on a real system). Returns the number of drives found.
    // On Windows (drive_map_windows.cpp) the directories are not used: the
    // drives are the "\\.\PhysicalDriveN" of 0..31 that exist.
    int ScanSystemDrives(const std::string& sysBlockDir = "/sys/block",
                         const std::string& devDir = "/dev");
    // Reads the machine's disks again from where the last ScanSystemDrives
    // read them, when the map lists them: a disk came or went. The entries
    // the user named (kept) follow the disks found, under drive numbers the
    // disks leave free; the disks give up places past kMaxDrives to them.
    // False, the map unchanged, when the map does not list the machine's
    // disks (the command line named the drives, or the sample disk shows).
    bool RescanSystemDrives();
    // True after ScanSystemDrives, until the map is replaced otherwise.
    bool ListsSystemDrives() const { return listsSystemDrives; }
    // Replaces the map with the given paths, in order, each kept. False
    // (map unchanged) when there are more than kMaxDrives of them.
    bool SetPaths(const std::vector<std::string>& paths);
    // Adds a drive for an image the user opened, kept, under the lowest
    // drive number not in use; a path the map holds already keeps its entry.
    // *number gets the drive's number. False (map unchanged) when the map
    // holds kMaxDrives drives already.
    bool AddPath(const std::string& path, int* number);
    // Takes the drive with this number out of the map (an image that did
    // not open); false when there is none.
    bool Remove(int driveNumber);
    // Replaces the map with these entries (at most kMaxDrives are kept),
    // numbered 0, 1, ... in the order given.
    void SetEntries(std::vector<DriveEntry> entries);
    // Replaces the map with entries that keep the numbers they carry, as
    // the Windows scan's do. False (map unchanged) when a number is outside
    // 0..kMaxDrives-1 or is given twice.
    bool SetNumberedEntries(std::vector<DriveEntry> entries);

    // The entry with this drive number, or null.
    const DriveEntry* Find(int driveNumber) const;
    int Count() const { return static_cast<int>(entries.size()); }
    // Every entry, in the map's order (by drive number).
    const std::vector<DriveEntry>& Entries() const { return entries; }

    // The sector size of every image file the map opens (512 by default): an
    // image file says nothing of the disk it was taken from. Block devices
    // always report their own. A size that IsValidSectorSize refuses leaves
    // the setting as it was.
    void SetImageSectorSize(std::uint32_t bytes);
    std::uint32_t ImageSectorSize() const { return imageSectorSize; }
    // The sector size an image file opened as this drive is read with.
    std::uint32_t ImageSectorSizeOf(const DriveEntry& drive) const;
    // Image files read with the sector size their tables were written for
    // (--sector-size auto): whoever reads a drive first finds it out and
    // records it with SetImageSectorSizeOf.
    void SetImageSectorSizeAuto(bool on) { imageSectorSizeAuto = on; }
    bool ImageSectorSizeAuto() const { return imageSectorSizeAuto; }
    // Records the sector size of drive N's image (IsValidSectorSize sizes only).
    void SetImageSectorSizeOf(int driveNumber, std::uint32_t bytes);

    // The physical sector size every image file claims: 0, the default,
    // makes it the image's logical one. Powers of two from 512 to
    // kMaxSectorSize only; anything else leaves the setting as it was.
    void SetImagePhysicalSectorSize(std::uint32_t bytes);
    std::uint32_t ImagePhysicalSectorSize() const { return imagePhysicalSectorSize; }

private:
    // The lowest drive number no entry has, or -1 when all kMaxDrives are used.
    int FreeNumber() const;

    std::vector<DriveEntry> entries;
    std::uint32_t imageSectorSize = 512;
    bool imageSectorSizeAuto = false;
    std::uint32_t imagePhysicalSectorSize = 0;
    bool listsSystemDrives = false;
    // Where the last ScanSystemDrives looked.
    std::string scannedSysBlockDir = "/sys/block";
    std::string scannedDevDir = "/dev";
};

// True when a comes before b in natural order: runs of digits compare as
// numbers, so "loop2" < "loop10" and "sda" < "sdb".
bool NaturalLess(std::string_view a, std::string_view b);

// Decides from a /sys/block entry's name and its attributes whether it is a
// whole disk worth listing: it has a device link (or is an attached loop
// device) and is not a CD/DVD drive, floppy, RAM disk or zram device.
bool IsListableBlockDevice(std::string_view name, bool hasDeviceLink, bool hasBackingFile);
