// The platform's names for the Win32 build: the types, handles, messages,
// styles and constants come from <windows.h> itself (CMake sets
// WIN32_LEAN_AND_MEAN, NOMINMAX and STRICT for every user of the layer).
// The window layer keeps its own functions under the Windows names
// (ui::SendMessage, CWnd::SetWindowText, ...), so the ANSI/Unicode macros of
// those names are taken back here; the backend calls the ...W functions by
// their full names, its texts converted in one place (wide_text.h).
#pragma once

#include <windows.h>
// WM_DEVICECHANGE's events.
#include <dbt.h>

#undef AppendMenu
#undef CreateDialog
#undef CreateFont
#undef DefWindowProc
#undef DrawText
#undef GetObject
#undef GetWindowText
#undef GetWindowTextLength
#undef LoadIcon
#undef LoadString
#undef MessageBox
#undef SendMessage
#undef SetWindowText
#undef TextOut

// Pointer positions are signed 16-bit values in the low and high words
// (<windowsx.h> has these as macros, with others that collide with the
// class library's member names).
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }
