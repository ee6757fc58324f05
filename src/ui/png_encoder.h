// A window image as the bytes of a PNG file: 8-bit RGB, no interlacing,
// every row unfiltered and the whole deflated at zlib's fastest level, with
// the resolution the dialogs are laid out at (96 dpi).
//
// Our own rather than the window system's: flat colours compress well
// without PNG's row filters, and libpng's adaptive choice of filter (what
// Qt's writer and Windows' imaging component use) took most of a
// screenshot's time, Qt's writer loading its image format plugins first.
#pragma once

#include <string>

#include "ui/window_tools.h"

// False for an empty image or when zlib fails.
bool EncodePng(const WindowImage& image, std::string* out);
