// MSAA for the controls the layer paints itself: the IAccessible a control
// answers WM_GETOBJECT with, made from the layer's description of it.
#pragma once

#include "window_system_types.h"

struct IAccessible;

namespace win32backend {
// The object a described window answers with, one reference held by the
// caller; nullptr for a window without a description of its own.
IAccessible* NewControlAccessible(HWND window);
// For WM_GETOBJECT: true, with the LRESULT to return, when the window has a
// description of its own (layer::DescribeAccessible) and the client object
// is asked for; false leaves the question to the system's own object.
bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* result);
}  // namespace win32backend
