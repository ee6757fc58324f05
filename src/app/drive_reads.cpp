#include "app/drive_reads.h"

#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "ui/background_work.h"

namespace {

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
    for (auto& [number, read] : reads)
        read.dropped->store(number != drive || !SameReadOptions(read.options, options));
    if (reads.find(drive) == reads.end())
        Start(window, drive);
}

void DriveReads::Forget()
{
    waiting = false;
    wantedDrive = -1;
    for (auto& [number, read] : reads)
        read.dropped->store(true);
}

void DriveReads::Start(HWND window, int drive)
{
    std::shared_ptr<WindowDriveRequest> request = make(drive, wantedOptions);
    request->dropped = std::make_shared<std::atomic<bool>>(false);
    reads[drive] = Read{wantedOptions, request->dropped};
    auto result = std::make_shared<WindowDriveRead>();
    ui::RunInBackground(
        window, [request, result] { *result = ReadDriveForWindow(std::move(*request)); },
        [this, window, drive, result] { Ended(window, drive, *result); });
}

void DriveReads::Ended(HWND window, int drive, WindowDriveRead& read)
{
    const auto it = reads.find(drive);
    if (it == reads.end())
        return;
    const DriveReadOptions options = it->second.options;
    reads.erase(it);
    if (reads.empty())
        GiveBackFreedMemory();
    if (!waiting || drive != wantedDrive)
        return;  // another drive is wanted, or none
    // Read with other options than are wanted now, or dropped before its
    // rows while another drive was wanted: read again, now that none is
    // under way.
    if (read.dropped || !SameReadOptions(options, wantedOptions)) {
        Start(window, drive);
        return;
    }
    waiting = false;
    show(drive, read);
}
