// The one crossing between the layer's texts and the window system's: the
// layer keeps every text in UTF-8, USER32 and GDI take UTF-16 through their
// ...W functions. Every text of the backend passes through these two.
#pragma once

#include <string>
#include <string_view>

#include "window_system_types.h"

namespace win32backend {

// UTF-8 to UTF-16; a byte that starts no character becomes U+FFFD.
std::wstring Wide(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view wide);

// Whether the message carries a text (or a buffer for one) in lParam:
// the layer's messages hold UTF-8 there, the window system's UTF-16.
bool IsTextMessage(HWND window, UINT message);

// Hands a message of the layer to the window's class procedure, its text
// converted from UTF-8 on the way in and back to UTF-8 on the way out
// (WM_GETTEXT, CB_GETLBTEXT), lengths counted in UTF-8 bytes.
LRESULT CallWithUtf8Text(WNDPROC classProc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win32backend
