// The text of the window's error box about one drive: on Windows its path
// first, "PATH: MESSAGE (REASON)" as the console tool says it, since the
// box has no other place to say which drive it means; on Linux the message
// alone (drive_box_text_linux.cpp, drive_box_text_windows.cpp).
#pragma once

#include <string>

// REASON is the words for osError, the errno of a failed open; none for 0.
std::string DriveBoxText(const std::string& path, const std::string& message, int osError = 0);
