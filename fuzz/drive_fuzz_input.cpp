/*
 * Unpacks a fixed prefix describing how the system sees a drive, then hands the remaining bytes to
 * DecodeGptFuzzDisk for the sectors. Out-of-range counts and choices are folded by modulo instead
 * of rejected, so decoding fails only when the input is too short. DriveFuzzPrefix goes the other
 * way and gives seeds a prefix that this decoder accepts.
 */
#include "drive_fuzz_input.h"

#include <cstring>

#include "disk/disk_sector_rw.h"
#include "gpt_fuzz_image.h"

namespace {

std::uint32_t Le32(const std::uint8_t* p)
{
    // The top byte is widened first because shifting 0x80 or more by 24 would not fit in an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// At most `size` bytes, up to the first zero.
std::string Field(const std::uint8_t* p, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

PartitionContents Answer(const std::uint8_t* p)
{
    PartitionContents c;
    static constexpr ContentsResult kResults[] = {ContentsResult::Unknown, ContentsResult::Found,
                                                  ContentsResult::None, ContentsResult::Ambiguous,
                                                  ContentsResult::Error};
    // Bit 7 is masked off so that the mount flag cannot change the result: 0x82 and 2 both pick
    // None.
    c.result = kResults[(p[0] & 0x7F) % 5];
    c.error = p[1] == 255 ? kReadEndedEarly : p[1];
    const std::string type = Field(p + 2, 6), label = Field(p + 8, 8), uuid = Field(p + 16, 8);
    if (c.result == ContentsResult::Found) {
        c.type = type;
        c.usage = ContentsUsageName(label.empty() ? "" : "filesystem");
        c.label = label;
        c.uuid = uuid;
    } else if (c.result == ContentsResult::Ambiguous) {
        c.candidates = {type, label};
    }
    // Independent of the result, and an empty label still adds one mount point.
    if (p[0] & 0x80)
        c.mounts = {label};
    return c;
}

}  // namespace

bool DecodeDriveFuzzInput(const std::uint8_t* data, std::size_t size, DriveFuzzInput* out)
{
    if (size < kDriveFuzzPrefixSize)
        return false;
    out->flags = data[0];
    // Plain 512 needs a nonzero multiple of 8: 8 gives 512, 1 gives 1024 and 7 gives 65536.
    out->physicalSectorSize = data[1] == 0 ? 0 : 512u << (data[1] % 8);
    out->failingRead = data[2];
    out->kernel.clear();
    for (std::size_t k = 0; k < data[3] % 9u; ++k) {
        const std::uint8_t* p = data + 4 + 9 * k;
        out->kernel.push_back({.number = p[0], .start = Le32(p + 1), .size = Le32(p + 5)});
    }
    for (std::size_t k = 0; k < out->answers.size(); ++k)
        out->answers[k] = Answer(data + 76 + 24 * k);
    // When this returns false, the fields above have already been overwritten.
    return DecodeGptFuzzDisk(data + kDriveFuzzPrefixSize, size - kDriveFuzzPrefixSize, out->disk);
}

std::string DriveFuzzPrefix(std::uint8_t flags)
{
    std::string prefix(kDriveFuzzPrefixSize, '\0');
    prefix[0] = static_cast<char>(flags);
    for (std::size_t k = 0; k < 4; ++k)
        prefix[76 + 24 * k] = 2;  // none found
    return prefix;
}
