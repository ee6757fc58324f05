// Windows: the C library stops at the classic errno values, so "no disk"
// gets a value of its own above them and its own text.
#include "disk/open_error.h"

#include <cstring>

const int kNotADiskError = 0x4E44;

std::string OpenErrorText(int osError)
{
    if (osError == kNotADiskError)
        return "Not a disk or an image file";
    return std::strerror(osError);
}

const char* NoDiskAdvice()
{
    return "Reading a disk (\\\\.\\PhysicalDriveN) needs administrator rights. An image file opens with no "
           "rights beyond reading it: slicewatcher FILE.img";
}
