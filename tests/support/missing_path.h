// What a failed open of a path that does not exist leaves in errno on this
// platform, and the words the programs give for it: ENOENT and the C
// library's text on Linux; on Windows the system's own error (a missing
// file, or a missing folder on the way to it) and its text.
#pragma once

#include <cerrno>
#include <string>

#ifdef _WIN32
#include "disk/system_error_windows.h"
#endif

namespace missing_path {

#ifdef _WIN32
inline constexpr unsigned kFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
inline constexpr unsigned kPathNotFound = 3;  // ERROR_PATH_NOT_FOUND
inline int FileError() { return SystemErrorValue(kFileNotFound); }
inline int FolderError() { return SystemErrorValue(kPathNotFound); }
inline std::string FileText() { return SystemErrorText(kFileNotFound); }
inline std::string FolderText() { return SystemErrorText(kPathNotFound); }
#else
inline int FileError() { return ENOENT; }
inline int FolderError() { return ENOENT; }
inline std::string FileText() { return "No such file or directory"; }
inline std::string FolderText() { return "No such file or directory"; }
#endif

}  // namespace missing_path
