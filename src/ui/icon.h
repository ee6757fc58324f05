// Icons as the program's resources hold them: a small palette image with an
// optional transparency mask, registered under a resource id and loaded as a
// handle that windows and paint contexts accept.
#pragma once

#include <cstdint>

#include "ui/window_types.h"

struct IconImage {
    int width, height;
    const std::uint32_t* palette;  // COLORREF values, 0x00BBGGRR
    int paletteSize;
    const std::uint8_t* pixels;  // width*height palette indices, row-major, top row first
    const std::uint8_t* mask;    // width*height, 1 = transparent, or nullptr
};

// The image must outlive every handle loaded from it (a constant).
void RegisterIcon(int id, const IconImage* image);
namespace ui {
// nullptr when no icon has that id. In the layer's namespace, apart from
// the LoadIcon of <windows.h>.
HICON LoadIcon(int id);
}  // namespace ui
// The image behind a handle, or nullptr.
const IconImage* IconImageFromHandle(HICON icon);
