// Modal message boxes, with a seam through which tests answer them without
// blocking and see what they said.
#pragma once

#include <functional>
#include <string>

#include "ui/window_types.h"

// A modal box with the text, the caption (nullptr: "Error", as on
// Windows), the buttons and the icon of type. Returns the button pressed
// (IDOK, IDCANCEL, IDYES, IDNO).
namespace ui {
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
}  // namespace ui

struct MessageBoxRequest {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;  // buttons | icon, as passed
    UINT Icon() const { return type & MB_ICONMASK; }
    UINT Buttons() const { return type & MB_TYPEMASK; }
};

// While a handler is set, every box goes to it instead of the screen and
// its result is the box's answer. An empty function removes the handler.
// Without a handler on the offscreen platform, where nobody could answer,
// a box prints "caption: text" on stderr and answers its first button.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
