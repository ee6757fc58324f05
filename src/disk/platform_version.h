// The platform's version value, shaped like the Windows GetVersion result:
// the top bit is clear on NT-family systems and set on Windows 9x. Linux
// answers as a supported (NT-like) platform; tests may make it answer
// otherwise to see how the program reacts.
#pragma once

#include <cstdint>

std::uint32_t GetVersion();

// True for the NT family: a version value of at most 0x80000000.
constexpr bool IsNtFamily(std::uint32_t version)
{
    return version <= 0x80000000u;
}

// Test seam: makes GetVersion return this value from now on.
void OverridePlatformVersion(std::uint32_t version);
void ClearPlatformVersionOverride();
