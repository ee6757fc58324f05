// What the window's tests share: small disks built in memory and offered as
// drives, a run of the main dialog that answers its message boxes, and ways
// to reach the dialog's controls through their windows.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "controls/draw_bar.h"
#include "disk/memory_disk.h"
#include "partition/image/table_image.h"
#include "support/image_file.h"
#include "ui/controls.h"
#include "ui/message_box.h"

namespace apptest {

// Disks are neither copied nor moved, so the tests hand them around shared.
using DiskPtr = std::shared_ptr<MemoryDisk>;

// A disk of `bytes` bytes with a signed MBR holding these entries in slots
// 0, 1, ... (absoluteStart is taken from relativeSectors).
DiskPtr DiskWith(std::uint64_t bytes, std::initializer_list<EntryFields> entries);

// A disk of `bytes` bytes holding one Linux partition (type 0x83) of 4096
// sectors at sector 2048.
DiskPtr LinuxDisk(std::uint64_t bytes);

// Makes these disks drives 0, 1, ... of the drive map, each as a sealed
// in-memory file. False when one could not be published.
bool UseDrives(const std::vector<DiskPtr>& disks);

struct DialogRun {
    INT_PTR result = 0;
    std::vector<MessageBoxRequest> boxes;  // every box shown, in order
};

// Runs the main dialog modally; whileShown gets its window once it is shown
// and painted. Unless whileShown ended the dialog itself (endsItself), the
// dialog is cancelled afterwards. Message boxes are answered with `answer`
// (OK unless given) and recorded.
DialogRun RunMainDialog(const std::function<void(HWND)>& whileShown, bool endsItself = false, int answer = IDOK);

// The boxes shown so far in the current run.
const std::vector<MessageBoxRequest>& BoxesSoFar();

CWnd* Item(HWND dialog, int id);
CMyDrawBar& DrawBar(HWND dialog);
CComboBox& DriveList(HWND dialog);
std::string Caption(HWND window);
// The caption the window shows for the drive listed as `entry` of `mib` MB.
std::string CaptionOf(const std::string& entry, std::uint64_t mib);
// The path of the drive the list shows, or "" when none is chosen.
std::string ShownPath(HWND dialog);
// The details box's text as the dialog set it (CR LF line breaks).
std::string Details(HWND dialog);
// Moves the pointer over the partition bar to x, halfway down, through
// the window system as a real pointer moves.
void HoverBar(HWND dialog, int x);
// The pixel at (x, y) of a window's client area, as COLORREF.
COLORREF PixelAt(HWND window, int x, int y);

}  // namespace apptest
