// The program's version: the text shown in the About dialog and the window
// caption, and the four-part file and product version.
#pragma once

inline constexpr const char* kVersionText = "1.0.0";
inline constexpr const char* kFileVersion = "1.0.0.1";
