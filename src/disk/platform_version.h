// The platform's version value, shaped like the Windows GetVersion result:
// the top bit is clear on NT-family systems and set on Windows 9x. Windows
// answers with its own GetVersion; Linux answers as a supported (NT-like)
// platform. Tests may make it answer otherwise to see how the program reacts.
#pragma once

#include <cstdint>

// In a namespace, because <windows.h> declares a GetVersion of its own.
namespace platform {
std::uint32_t GetVersion();
}

// The running system's own answer, without the test override: one source
// file per platform (platform_version_linux.cpp, platform_version_windows.cpp).
std::uint32_t SystemVersionValue();

// True for the NT family: a version value of at most 0x80000000.
constexpr bool IsNtFamily(std::uint32_t version)
{
    return version <= 0x80000000u;
}

// Test seam: makes platform::GetVersion return this value from now on.
void OverridePlatformVersion(std::uint32_t version);
void ClearPlatformVersionOverride();
