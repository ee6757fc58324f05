// What the desktop brings to a window beyond its controls: the platform's
// dialog for opening a file, files dropped on the window, and notice of
// disks that come and go.
#pragma once

#include <string>
#include <vector>

#include "ui/window_types.h"

namespace ui {
// The platform's dialog for choosing a file to open, with this caption.
// False when the user cancels; otherwise *path is the chosen file (UTF-8).
bool ChooseOpenFile(HWND owner, const char* caption, std::string* path);
// Files dropped on the window from now on reach it as WM_DROPFILES, whose
// wParam is a const std::vector<std::string>* of their paths (UTF-8): the
// backend turns the platform's drop into that.
void DragAcceptFiles(HWND window, bool accept);
// While the window lives, `message` (wParam and lParam 0) reaches it
// whenever the descriptor is readable. False where the window system's
// loop watches no descriptors (Win32).
bool WatchDescriptor(HWND window, int descriptor, UINT message);
// The window hears of disks that come and go as WM_DEVICECHANGE with
// DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE. False where the window
// system tells windows nothing of disks (Qt: the disk layer's notices
// serve there, through WatchDescriptor).
bool RegisterDiskNotifications(HWND window);
}  // namespace ui
