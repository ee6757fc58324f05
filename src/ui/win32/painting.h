// The Win32 backend's icons: the layer's palette images as real icons.
#pragma once

#include "ui/native.h"
#include "window_system_types.h"

namespace win32backend {

// A 32 x 32 (or the image's size) icon with its transparency mask, made
// from the palette image; nullptr when the image is not usable.
HICON MakeIcon(const IconImage& image);

// The context of the paint that a handler of the layer has open on the
// window (one that begins painting and then lets the class paint too), or
// nullptr when none is open.
HDC PaintUnderWay(HWND window);

}  // namespace win32backend
