// The system's message box, fitted to what it shows as the layer's Qt box
// is: wide enough for its caption in the title bar, an indented line kept
// indented where the box wraps it, and Ctrl+C (or WM_COPY) copying it
// where the system's own box does not (Wine's).
#pragma once

#include <functional>
#include <string>

#include "window_system_types.h"

namespace win32backend {

// MessageBoxW(owner, text, caption, type), fitted as above while it opens.
int ShowFittedMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// The lines a box of maxWidth pixels shows of text: each line of the text
// broken at spaces where it is wider than that (as widthOf measures), the
// lines it breaks into starting with its own leading spaces. A word wider
// than a whole line stays whole.
std::wstring WrapKeepingIndent(const std::wstring& text, int maxWidth,
                               const std::function<int(const std::wstring&)>& widthOf);

}  // namespace win32backend
