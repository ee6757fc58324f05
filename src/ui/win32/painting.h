// The Win32 backend's icons: the layer's palette images as real icons.
#pragma once

#include "ui/native.h"
#include "window_system_types.h"

namespace win32backend {

// A 32 x 32 (or the image's size) icon with its transparency mask, made
// from the palette image; nullptr when the image is not usable.
HICON MakeIcon(const IconImage& image);

// Ends the paint that a paint context of the layer has open on the window,
// so that the window's own painting can run in between (a handler that
// begins painting and then lets the default procedure paint). False when
// none is open.
bool EndPaintUnderWay(HWND window);

}  // namespace win32backend
