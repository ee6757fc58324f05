// The desktop's services for a window in the Win32 backend: the common
// Open dialog (comdlg32), files dropped from Explorer (shell32's
// WM_DROPFILES), and the system's notices of disk interfaces that arrive
// and go (RegisterDeviceNotificationW). Nothing watches descriptors here.
// comdlg32 and shell32 are loaded when a dialog opens or files arrive.
#include "ui/native.h"
#include "message_filter.h"
#include "system_library.h"
#include "wide_text.h"
#include "window_record.h"

// After <windows.h>, which they build on.
#include <commdlg.h>
#include <initguid.h>  // GUID_DEVINTERFACE_DISK is defined here, not imported
#include <shellapi.h>
#include <winioctl.h>

#include <vector>

namespace {

#define SHELL32_CALLS(X) X(DragQueryFileW) X(DragFinish)
struct Shell32 {
    SHELL32_CALLS(SW_DECLARE_SYSTEM_CALL)
};

#define COMDLG32_CALLS(X) X(GetOpenFileNameW)
struct Comdlg32 {
    COMDLG32_CALLS(SW_DECLARE_SYSTEM_CALL)
};

const Shell32* Shell()
{
    return win32backend::LoadSystemLibraryOnce<Shell32>(L"shell32.dll",
                                                        [](Shell32& api, auto find) { SHELL32_CALLS(SW_FIND_SYSTEM_CALL) });
}

const Comdlg32* CommonDialogs()
{
    return win32backend::LoadSystemLibraryOnce<Comdlg32>(
        L"comdlg32.dll", [](Comdlg32& api, auto find) { COMDLG32_CALLS(SW_FIND_SYSTEM_CALL) });
}

}  // namespace

namespace win32backend {

bool DeliverDroppedFiles(HWND window, HDROP drop)
{
    const Shell32* shell = Shell();
    if (shell == nullptr)
        return false;
    std::vector<std::string> paths;
    const UINT count = shell->DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    // Bounded by what Explorer hands over; each name is asked for its
    // length first, so any path fits.
    for (UINT i = 0; i < count; ++i) {
        const UINT length = shell->DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        if (shell->DragQueryFileW(drop, i, name.data(), length + 1) == length) {
            name.resize(length);
            paths.push_back(Utf8(name));
        }
    }
    shell->DragFinish(drop);
    if (paths.empty())
        return false;
    layer::Deliver(window, WM_DROPFILES, reinterpret_cast<WPARAM>(&paths), 0);
    return true;
}

}  // namespace win32backend

namespace native {

bool ChooseOpenFile(HWND owner, const char* caption, std::string* path)
{
    const Comdlg32* dialogs = CommonDialogs();
    if (dialogs == nullptr)
        return false;
    // Room for a long path; the dialog says so when a choice does not fit.
    std::wstring file(32768, L'\0');
    const std::wstring title = win32backend::Wide(caption);
    static const wchar_t kFilter[] = L"Disk images (*.img;*.raw;*.bin;*.iso;*.dd;*.vhd)\0*.img;*.raw;*.bin;*.iso;*.dd;*.vhd\0"
                                     L"All files (*.*)\0*.*\0";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ::IsWindow(owner) ? owner : nullptr;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!dialogs->GetOpenFileNameW(&ofn))
        return false;
    file.resize(file.find(L'\0'));
    *path = win32backend::Utf8(file);
    return !path->empty();
}

// What shell32's DragAcceptFiles does, without loading shell32 at the
// start: the extended style that makes the system send WM_DROPFILES. The
// window runs elevated (its manifest asks for that) and Explorer does not:
// the drop's messages are let through, or Windows drops them on the way.
void DragAcceptFiles(HWND window, bool accept)
{
    if (!::IsWindow(window))
        return;
    LONG_PTR style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    style = accept ? (style | WS_EX_ACCEPTFILES) : (style & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES));
    ::SetWindowLongPtrW(window, GWL_EXSTYLE, style);
    if (accept)
        win32backend::AllowDropsFromLowerLevels(window);
}

bool WatchDescriptor(HWND, int, UINT)
{
    return false;
}

bool RegisterDiskNotifications(HWND window)
{
    // The registration lasts as long as the window: the system drops it
    // when the window is destroyed.
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_DISK;
    return ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE) != nullptr;
}

}  // namespace native
