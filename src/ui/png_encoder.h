// A window image as the bytes of a PNG file: 8-bit RGB, no interlacing,
// every row unfiltered and the whole deflated at zlib's fastest level, with
// the resolution the dialogs are laid out at (96 dpi).
//
// Our own rather than the window system's: a window's flat colours
// compress well without PNG's row filters. Qt's writer (libpng trying each
// filter on every row, after loading all of Qt's image format plugins) took
// a third of the window's start to its screenshot, and the Windows Imaging
// Component (COM and windowscodecs loaded first) much of the Windows one's.
#pragma once

#include <string>

#include "ui/window_image.h"

// False for an empty image or when zlib fails.
bool EncodePng(const WindowImage& image, std::string* out);
