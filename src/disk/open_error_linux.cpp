// Linux: ENOTBLK says it, and strerror knows every value.
#include "disk/open_error.h"

#include <cerrno>
#include <cstring>

const int kNotADiskError = ENOTBLK;

std::string OpenErrorText(int osError)
{
    return std::strerror(osError);
}

// Not root: a window run as root draws with root's rights on the user's
// display, and none of the three ways here needs that.
const char* NoDiskAdvice(bool)
{
    return "A disk opens when udisks2 lends it (polkit asks for an administrator's password, or a rule "
           "allows it), or once you are in the disk group (sudo usermod -aG disk \"$USER\", then log in "
           "again). An image file opens with no rights beyond reading it: slicewatcher FILE.img";
}
