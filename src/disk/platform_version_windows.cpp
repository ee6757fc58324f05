// Windows answers with its own GetVersion: under Wine the version it is told
// to pretend (winecfg, or the AppDefaults key of the program).
#include "disk/platform_version.h"

#include <windows.h>

std::uint32_t SystemVersionValue()
{
    return static_cast<std::uint32_t>(::GetVersion());
}
