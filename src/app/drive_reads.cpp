#include "app/drive_reads.h"

#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "disk/drive_map.h"
#include "ui/background_work.h"

namespace {

std::string PathOf(int drive)
{
    const DriveEntry* entry = DriveMap::Get().Find(drive);
    return entry != nullptr ? entry->openPath : std::string();
}

// The reads ran on threads of their own, and glibc keeps what a thread's
// arena freed for that arena: without this, the memory of every superseded
// read would stay the window's once no read is under way.
void GiveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

bool SameReadOptions(const DriveReadOptions& a, const DriveReadOptions& b)
{
    return a.showContainers == b.showContainers && a.gpt == b.gpt && a.checkGpt == b.checkGpt &&
           a.contents == b.contents && a.rows == b.rows;
}

DriveReads::DriveReads(MakeRequest make, Show show) : make(std::move(make)), show(std::move(show)) {}

void DriveReads::Want(HWND window, int drive, const DriveReadOptions& options)
{
    waiting = true;
    wantedDrive = drive;
    wantedOptions = options;
    // Every other read is no longer wanted; this drive's is again, if it
    // reads what is wanted now.
    for (auto& [path, read] : reads)
        read.dropped->store(!Serves(path, read));
    if (reads.find(PathOf(drive)) == reads.end())
        Start(window, drive);
}

void DriveReads::Forget()
{
    waiting = false;
    wantedDrive = -1;
    for (auto& [path, read] : reads)
        read.dropped->store(true);
}

bool DriveReads::Serves(const std::string& path, const Read& read) const
{
    return waiting && read.drive == wantedDrive && SameReadOptions(read.options, wantedOptions) &&
           path == PathOf(wantedDrive);
}

void DriveReads::Start(HWND window, int drive)
{
    std::shared_ptr<WindowDriveRequest> request = make(drive, wantedOptions);
    request->dropped = std::make_shared<std::atomic<bool>>(false);
    const std::string path = PathOf(drive);
    reads[path] = Read{drive, wantedOptions, request->dropped};
    auto result = std::make_shared<WindowDriveRead>();
    ui::RunInBackground(
        window, [request, result] { *result = ReadDriveForWindow(std::move(*request)); },
        [this, window, path, result] { Ended(window, path, *result); });
}

void DriveReads::Ended(HWND window, const std::string& path, WindowDriveRead& read)
{
    const auto it = reads.find(path);
    if (it == reads.end())
        return;
    const bool serves = Serves(path, it->second);
    reads.erase(it);
    if (reads.empty())
        GiveBackFreedMemory();
    if (!waiting || path != PathOf(wantedDrive))
        return;  // another drive is wanted, or none
    // Read with other options than are wanted now (or under the number the
    // disk had before), or dropped before its rows while another drive was
    // wanted: read again, now that none of it is under way.
    if (read.dropped || !serves) {
        Start(window, wantedDrive);
        return;
    }
    waiting = false;
    show(wantedDrive, read);
}
