// The platform's version value, shaped like the Windows GetVersion result:
// the top bit is clear on NT-family systems and set on Windows 9x. Linux
// answers as a supported (NT-like) platform; tests may make it answer
// otherwise to see how the program reacts.
#pragma once

#include <cstdint>

// In a namespace of its own: <windows.h> declares the real GetVersion,
// which a Windows build of this function calls.
namespace platform {
std::uint32_t GetVersion();
}  // namespace platform

// True for the NT family: a version value of at most 0x80000000.
constexpr bool IsNtFamily(std::uint32_t version)
{
    return version <= 0x80000000u;
}

// Test seam: makes platform::GetVersion return this value from now on.
void OverridePlatformVersion(std::uint32_t version);
void ClearPlatformVersionOverride();
