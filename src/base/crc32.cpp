#include "base/crc32.h"

#include <array>

namespace {

using Table = std::array<std::array<std::uint32_t, 256>, 8>;

// Row 0 holds the remainder of each byte value; row k the remainder of that
// byte followed by k zero bytes. With them the loop below takes eight bytes
// per step ("slicing by 8"): a 16 KiB entry array costs some two thousand
// steps instead of sixteen thousand. Built once, at compile time.
constexpr Table MakeTable()
{
    Table table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[0][n] = c;
    }
    for (std::size_t k = 1; k < table.size(); ++k)
        for (std::uint32_t n = 0; n < 256; ++n)
            table[k][n] = (table[k - 1][n] >> 8) ^ table[0][table[k - 1][n] & 0xFF];
    return table;
}

constexpr Table kTable = MakeTable();

// Four bytes as the little-endian number the reflected CRC consumes, read
// byte by byte, so that neither alignment nor the host's byte order matters.
constexpr std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (; size >= 8; p += 8, size -= 8) {
        const std::uint32_t low = crc ^ Le32(p), high = Le32(p + 4);
        crc = kTable[7][low & 0xFF] ^ kTable[6][(low >> 8) & 0xFF] ^ kTable[5][(low >> 16) & 0xFF] ^
              kTable[4][low >> 24] ^ kTable[3][high & 0xFF] ^ kTable[2][(high >> 8) & 0xFF] ^
              kTable[1][(high >> 16) & 0xFF] ^ kTable[0][high >> 24];
    }
    for (; size > 0; ++p, --size)
        crc = kTable[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
