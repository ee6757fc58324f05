// A window's pixels as a plain record: what the backends grab (native.h),
// the window tools hand out and the PNG encoder writes. It includes nothing
// of theirs, so none of them includes another for it.
#pragma once

#include <cstddef>
#include <vector>

#include "ui/window_types.h"

// A window's pixels as COLORREF values (0x00BBGGRR), row-major.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool Empty() const { return width == 0 || height == 0; }
};
