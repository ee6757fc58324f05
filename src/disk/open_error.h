// Why a drive did not open, as the backends leave it in errno, and the text
// shown for it. Windows' C library has no errno for "no disk", so each
// platform says in its own file which value stands for it.
#pragma once

#include <string>

// The errno a backend sets for a path that is neither a disk nor an image
// file (a directory gets EISDIR): ENOTBLK on Linux.
extern const int kNotADiskError;

// The text for such an errno: strerror, or the platform's own words where
// its C library has none.
std::string OpenErrorText(int osError);

// What a user of the window can do when no disk opens: the platform's ways
// to the rights a disk needs, and image files, which need none. On Windows
// only where the window listed the machine's own disks (systemDrives): the
// window runs with administrator rights already, so they are never what
// keeps a path the user named from opening; "" there.
const char* NoDiskAdvice(bool systemDrives);
