/*
 * Answers version queries with the override while one is set, otherwise by asking the system on
 * each call.
 */
#include "disk/platform_version.h"

#include <optional>

namespace {

std::optional<std::uint32_t>& Override()
{
    static std::optional<std::uint32_t> value;
    return value;
}

}  // namespace

std::uint32_t platform::GetVersion()
{
    // An override of 0 counts as set.
    return Override() ? *Override() : SystemVersionValue();
}

void OverridePlatformVersion(std::uint32_t version)
{
    Override() = version;
}

void ClearPlatformVersionOverride()
{
    Override().reset();
}
