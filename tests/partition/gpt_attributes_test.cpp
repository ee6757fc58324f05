// The attribute bits of a GPT entry in words, by the entry's type.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "partition/gpt_attributes.h"
#include "partition/gpt_guid.h"

namespace {

GuidBytes Guid(const char* text)
{
    GuidBytes guid{};
    EXPECT_TRUE(ParseGuid(text, &guid)) << text;
    return guid;
}

constexpr const char* kBasicData = "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7";
constexpr const char* kChromeOsKernel = "FE3A2A5D-4F32-41A7-B725-ACCC3285A309";
constexpr const char* kChromeOsRoot = "3CB8E202-3B7E-47DD-8A3C-7FF2A13CFCEC";
constexpr const char* kRootX8664 = "4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709";
constexpr const char* kUsrRiscv64 = "BEAEC34B-8442-439B-A40B-984381ED097D";
constexpr const char* kVarTmp = "7EC6F557-3BC5-4ACA-B293-16EF5DF639D1";
constexpr const char* kLinuxData = "0FC63DAF-8483-4772-8E79-3D69D8477DE4";
constexpr const char* kEsp = "C12A7328-F81F-11D2-BA4B-00A0C93EC93B";

TEST(GptAttributes, EachTypeNamesItsOwnBits)
{
    const struct {
        const char* type;
        std::uint64_t bits;
        std::vector<std::string> names;
    } cases[] = {
        {kEsp, 0, {}},
        {kBasicData, 0, {}},
        {kChromeOsKernel, 0, {}},
        // The bits every type shares, and the reserved ones between them.
        {kEsp, 1, {"required by the platform"}},
        {kLinuxData, 7, {"required by the platform", "no block I/O protocol", "legacy BIOS bootable"}},
        {kEsp, 1ull << 3, {"reserved bit 3"}},
        {kEsp, 1ull << 47 | 1ull << 10 | 4, {"legacy BIOS bootable", "reserved bits 10, 47"}},
        // Microsoft basic data: what Windows' attributes say of a volume.
        {kBasicData, 1ull << 60, {"read-only"}},
        {kBasicData, 0xF000000000000000ull, {"read-only", "shadow copy", "hidden", "no drive letter"}},
        {kBasicData, 0x8000000000000001ull, {"required by the platform", "no drive letter"}},
        {kBasicData, 1ull << 48 | 1ull << 62, {"hidden", "type-specific bit 48"}},
        // A ChromeOS kernel: two 4-bit numbers and the successful flag, as
        // cgpt add -P 1 -T 1 -S 1 writes them (0111000000000000).
        {kChromeOsKernel, 0x0111000000000000ull, {"priority 1", "tries left 1", "successful"}},
        {kChromeOsKernel, 0x00F0000000000000ull, {"priority 0", "tries left 15"}},
        {kChromeOsKernel, 0x000F000000000000ull, {"priority 15", "tries left 0"}},
        {kChromeOsKernel, 0x8200000000000000ull, {"priority 0", "tries left 0", "type-specific bits 57, 63"}},
        {kChromeOsKernel, 4, {"legacy BIOS bootable", "priority 0", "tries left 0"}},
        // The ChromeOS root file system has none of the kernel's fields.
        {kChromeOsRoot, 0x0111000000000000ull, {"type-specific bits 48, 52, 56"}},
        // The discoverable partitions of every architecture, and the shared ones.
        {kRootX8664, 1ull << 60, {"read-only"}},
        {kUsrRiscv64, 3ull << 59, {"grow file system", "read-only"}},
        {kVarTmp, 1ull << 59 | 1ull << 63, {"grow file system", "type-specific bit 63"}},
        // The same bits of a type that does not define them are numbers only.
        {kLinuxData, 0x5000000000000005ull,
         {"required by the platform", "legacy BIOS bootable", "type-specific bits 60, 62"}},
        {kEsp, 0xFFFF000000000000ull,
         {"type-specific bits 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GptAttributeNames(Guid(c.type), c.bits), c.names) << c.type << ' ' << std::hex << c.bits;
}

TEST(GptAttributes, TheMeaningJoinsTheNames)
{
    EXPECT_EQ(GptAttributeMeaning(Guid(kChromeOsKernel), 0x0111000000000000ull),
              "priority 1, tries left 1, successful");
    EXPECT_EQ(GptAttributeMeaning(Guid(kBasicData), 0), "");
}

}  // namespace
