#include "disk/platform_version.h"

#include <optional>

namespace {

// The value an NT 6.2-era system reports: major 6, minor 2, top bit clear.
constexpr std::uint32_t kLinuxVersionValue = 0x23F00206;

std::optional<std::uint32_t>& Override()
{
    static std::optional<std::uint32_t> value;
    return value;
}

}  // namespace

std::uint32_t platform::GetVersion()
{
    return Override().value_or(kLinuxVersionValue);
}

void OverridePlatformVersion(std::uint32_t version)
{
    Override() = version;
}

void ClearPlatformVersionOverride()
{
    Override().reset();
}
