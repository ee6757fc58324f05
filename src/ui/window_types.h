// The window framework's basic types and constants, with the values the
// Windows headers give them, so that code written against the window
// services reads the same here and on Windows. The platform's part comes
// from the backend CMake builds in: <windows.h> itself for Win32
// (src/ui/win32/), the same names defined by hand for Qt (src/ui/qt/).
#pragma once

#include "window_system_types.h"

// Names of the class library and the resource compiler, not of the
// window system.
constexpr int IDC_STATIC = -1;
constexpr UINT ID_HELP = 0xE146;
