// Letting a drop from Explorer through to an elevated window. The window
// asks for administrator rights, so it runs at a higher integrity level
// than Explorer, and Windows keeps messages from a lower level away from it
// unless the window lets them through (User Interface Privilege Isolation).
#pragma once

#include "window_system_types.h"

namespace win32backend {

// user32's ChangeWindowMessageFilterEx (Windows 7 and later).
using ChangeMessageFilterFn = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);

// The messages a drag and drop from a lower level sends: WM_DROPFILES,
// WM_COPYDATA and WM_COPYGLOBALDATA (0x0049, which carries the dropped
// names' memory across).
inline constexpr UINT kDropMessages[] = {WM_DROPFILES, WM_COPYDATA, 0x0049};

// Lets each of kDropMessages reach the window from any level. False when
// the function is missing (before Windows 7) or a call fails.
bool AllowDropsFromLowerLevels(HWND window);

// The filter function the backend calls: user32's, looked up at run time;
// a test's fake while one is set (nullptr: user32's again).
ChangeMessageFilterFn MessageFilterFunction();
void SetMessageFilterFunctionForTests(ChangeMessageFilterFn fake);

}  // namespace win32backend
