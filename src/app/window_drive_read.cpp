#include "app/window_drive_read.h"

#include <cerrno>

#include "disk/disk_sector_access.h"
#include "partition/sector_size_probe.h"

namespace {

// A disk that opens nothing.
class NoDisk : public DiskSectorRW {
public:
    bool OpenVolume(const char*) override { return false; }
    void Close() override {}
    bool ReadSector(std::uint64_t, void*, std::uint32_t) override { return false; }
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }
};

// The next backend the request holds; one that opens nothing where it ran
// out, which cannot happen while kWindowDriveOpens counts right.
std::unique_ptr<DiskSectorRW> NextBackend(WindowDriveRequest& request, std::size_t* used)
{
    if (*used < request.backends.size() && request.backends[*used] != nullptr)
        return std::move(request.backends[(*used)++]);
    return std::make_unique<NoDisk>();
}

// ResolveImageSectorSize on the request's own map: the size the image's
// tables were written for, else the map's.
std::uint32_t ResolveImageSectorSize(WindowDriveRequest& request, std::size_t* used)
{
    DriveMap& drives = request.drives;
    const DriveEntry* drive = drives.Find(request.drive);
    if (!drives.ImageSectorSizeAuto() || drive == nullptr || drive->imageSectorSize != 0)
        return 0;
    std::uint32_t found = 0;
    DiskSectorAccess disk(NextBackend(request, used), drives);
    if (disk.OpenPhysicalDrive(request.drive))
        found = FindTableSectorSize(disk.Device());
    disk.Close();
    const std::uint32_t size = found != 0 ? found : drives.ImageSectorSize();
    drives.SetImageSectorSizeOf(request.drive, size);
    return size;
}

}  // namespace

WindowDriveRead ReadDriveForWindow(WindowDriveRequest request)
{
    WindowDriveRead out;
    std::size_t used = 0;
    out.imageSectorSize = ResolveImageSectorSize(request, &used);
    DiskSectorAccess disk(NextBackend(request, &used), request.drives);
    errno = 0;  // not every backend says why it failed
    if (!disk.OpenPhysicalDrive(request.drive)) {
        out.view.number = request.drive;
        out.view.error = DriveError::Open;
        out.view.osError = errno;
        return out;
    }
    DriveReadOptions tablesOnly = request.options;
    tablesOnly.rows = false;
    out.view = ReadDriveView(disk.Device(), tablesOnly, request.drive);
    // Without a table, only a file system found on the whole disk is shown;
    // where nothing at all was found the box says the table could not be read.
    const DriveTables& tables = out.view.tables;
    if (out.view.error == DriveError::None && out.view.table == DriveTable::None &&
        !(tables.wholeDisk && tables.wholeDisk->result == ContentsResult::Found))
        out.view.error = DriveError::Table;
    // Superseded before or while its rows are built: nobody shows it, and
    // its tables go at once.
    const std::atomic<bool>* dropped = request.dropped.get();
    if ((dropped != nullptr && dropped->load()) || (request.options.rows && !BuildDriveRows(&out.view, dropped))) {
        out.view = DriveView{};
        out.dropped = true;
    }
    return out;  // the holder closes the disk
}
