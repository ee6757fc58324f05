/*
 * Passes each call straight to its native counterpart with the same arguments and hands back any
 * result unchanged, adding no checks and keeping no state.
 */
#include "ui/shell_services.h"

#include "ui/native.h"

namespace ui {

bool ChooseOpenFile(HWND owner, const char* caption, std::string* path)
{
    return native::ChooseOpenFile(owner, caption, path);
}

void DragAcceptFiles(HWND window, bool accept)
{
    native::DragAcceptFiles(window, accept);
}

bool WatchDescriptor(HWND window, int descriptor, UINT message)
{
    return native::WatchDescriptor(window, descriptor, message);
}

bool RegisterDiskNotifications(HWND window)
{
    return native::RegisterDiskNotifications(window);
}

}  // namespace ui
