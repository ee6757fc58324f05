/*
 * Keeps the drive list sorted by number, with no number used twice, and supplies the name order
 * and device filter that the Linux scan uses. SetEntries and SetNumberedEntries swap in a whole
 * new list and clear the flag that marks it as scanned, so a scan sets that flag after calling
 * them. AddPath and the rescan take the numbers of the entries they add from FreeNumber. Pointers
 * into the list do not outlive such changes.
 */
#include "disk/disk_geometry.h"
#include "disk/drive_map.h"

#include <algorithm>

DriveMap& DriveMap::Get()
{
    static DriveMap map;
    return map;
}

// Walks both names together, taking a digit run on both sides as one step and anything else byte
// by byte. For "loop2" and "loop10" the letters match, then the runs have 1 and 2 digits, so
// "loop2" comes first.
bool NaturalLess(std::string_view a, std::string_view b)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Compare the numbers without converting them, so that any
            // length of digits works: skip leading zeros, then the longer
            // run is the larger number, then compare digit by digit.
            std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // find_first_not_of gives npos for a run of zeros only; the cap turns that into the
            // whole run, so "0" and "00" both become empty and count as equal.
            na.remove_prefix(std::min(na.find_first_not_of('0'), na.size()));
            nb.remove_prefix(std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // At least one name is used up here, and the one with less left comes first: "sda" before
    // "sda1".
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return a < b;  // equal as numbers ("sda01" and "sda1"): fall back to bytes
}

bool IsListableBlockDevice(std::string_view name, bool hasDeviceLink, bool hasBackingFile)
{
    // CD/DVD drives, floppies, RAM disks and compressed swap in RAM are no
    // partitioned disks, even where they have a device link.
    for (std::string_view excluded : {"sr", "fd", "ram", "zram"}) {
        if (name.starts_with(excluded))
            return false;
    }
    if (name.starts_with("loop"))
        return hasBackingFile;  // a detached loop device has no media
    return hasDeviceLink;
}

bool DriveMap::SetPaths(const std::vector<std::string>& paths)
{
    if (paths.size() > kMaxDrives)
        return false;
    std::vector<DriveEntry> named;
    for (const std::string& p : paths)
        named.push_back({.path = p, .openPath = p, .kept = true});
    SetEntries(std::move(named));
    return true;
}

int DriveMap::FreeNumber() const
{
    for (int n = 0; n < kMaxDrives; ++n) {
        if (Find(n) == nullptr)
            return n;
    }
    return -1;
}

bool DriveMap::AddPath(const std::string& path, int* number)
{
    for (DriveEntry& entry : entries) {
        // An entry that shows one path and opens another is no match, even when the shown text is
        // the same.
        if (entry.path == path && entry.openPath == path) {
            entry.kept = true;  // the user asked for it now
            *number = entry.number;
            return true;
        }
    }
    const int free = FreeNumber();
    if (free < 0)
        return false;
    entries.push_back({.path = path, .openPath = path, .number = free, .kept = true});
    // The number may fill a gap: with 0, 1 and 3 in use the new entry gets 2 and has to move ahead
    // of 3.
    std::sort(entries.begin(), entries.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.number < b.number; });
    *number = free;
    return true;
}

bool DriveMap::Remove(int driveNumber)
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->number == driveNumber) {
            // The other drives keep their numbers. The erase invalidates the iterator, so the loop
            // must end here.
            entries.erase(it);
            return true;
        }
    }
    return false;
}

bool DriveMap::RescanSystemDrives()
{
    if (!listsSystemDrives)
        return false;
    // Copied out first, because the scan replaces the whole list.
    std::vector<DriveEntry> kept;
    for (const DriveEntry& entry : entries) {
        if (entry.kept)
            kept.push_back(entry);
    }
    ScanSystemDrives(scannedSysBlockDir, scannedDevDir);
    // The disks found make room for what the user named: those the user
    // opened stay whatever comes.
    const std::size_t room = kMaxDrives - std::min<std::size_t>(kept.size(), kMaxDrives);
    // With 5 kept entries and 30 disks found, room is 27 and the 3 highest-numbered disks go.
    if (entries.size() > room)
        entries.resize(room);
    for (DriveEntry& entry : kept) {
        // The old number may now belong to a disk. Each entry joins the list before the next one
        // asks, or two would get the same number.
        entry.number = FreeNumber();
        if (entry.number < 0)
            break;
        entries.push_back(entry);
        std::sort(entries.begin(), entries.end(),
                  [](const DriveEntry& a, const DriveEntry& b) { return a.number < b.number; });
    }
    return true;
}

void DriveMap::SetEntries(std::vector<DriveEntry> newEntries)
{
    listsSystemDrives = false;
    entries = std::move(newEntries);
    if (entries.size() > kMaxDrives)
        entries.resize(kMaxDrives);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].number = static_cast<int>(i);
}

bool DriveMap::SetNumberedEntries(std::vector<DriveEntry> newEntries)
{
    bool used[kMaxDrives] = {};
    for (const DriveEntry& entry : newEntries) {
        // The range test has to come before used[] is indexed. The map is still untouched here, so
        // a list numbered 0, 2, 2 is refused at the second 2 with the old entries intact.
        if (entry.number < 0 || entry.number >= kMaxDrives || used[entry.number])
            return false;
        used[entry.number] = true;
    }
    std::sort(newEntries.begin(), newEntries.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.number < b.number; });
    listsSystemDrives = false;
    entries = std::move(newEntries);
    return true;
}

const DriveEntry* DriveMap::Find(int driveNumber) const
{
    for (const DriveEntry& entry : entries) {
        if (entry.number == driveNumber)
            return &entry;
    }
    return nullptr;
}

bool IsValidSectorSize(std::uint32_t bytes)
{
    return bytes == 512 || bytes == 1024 || bytes == 2048 || bytes == 4096;
}

void DriveMap::SetImageSectorSize(std::uint32_t bytes)
{
    if (IsValidSectorSize(bytes))
        imageSectorSize = bytes;
}

std::uint32_t DriveMap::ImageSectorSizeOf(const DriveEntry& drive) const
{
    return drive.imageSectorSize != 0 ? drive.imageSectorSize : imageSectorSize;
}

void DriveMap::SetImageSectorSizeOf(int driveNumber, std::uint32_t bytes)
{
    if (!IsValidSectorSize(bytes))
        return;
    // A rescan carries this size along with a kept entry; a disk found anew starts at 0 again.
    for (DriveEntry& entry : entries)
        if (entry.number == driveNumber)
            entry.imageSectorSize = bytes;
}

void DriveMap::SetImagePhysicalSectorSize(std::uint32_t bytes)
{
    if (bytes == 0 || IsSectorSizeInRange(bytes))
        imagePhysicalSectorSize = bytes;
}
