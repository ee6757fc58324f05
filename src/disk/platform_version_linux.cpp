// Linux has no version value of the Windows kind: it answers as the NT
// family, so that the program works here.
#include "disk/platform_version.h"

std::uint32_t SystemVersionValue()
{
    // The value an NT 6.2-era system reports: major 6, minor 2, top bit clear.
    return 0x23F00206;
}
