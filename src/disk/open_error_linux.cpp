// Linux: ENOTBLK says it, and strerror knows every value.
#include "disk/open_error.h"

#include <cerrno>
#include <cstring>

const int kNotADiskError = ENOTBLK;

std::string OpenErrorText(int osError)
{
    return std::strerror(osError);
}
