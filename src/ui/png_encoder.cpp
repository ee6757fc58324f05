/*
 * Turns a window's pixels into a complete PNG in memory. EncodePng builds each chunk's data in a
 * byte vector, and PutChunk frames it and appends it to the output string, so the order of the
 * calls is the order in the file: signature, IHDR, pHYs, IDAT, IEND. The pixels travel as one
 * buffer of rows that zlib packs into a single IDAT.
 */
#include "ui/png_encoder.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

void PutBigEndian32(std::string* out, std::uint32_t value)
{
    out->push_back(static_cast<char>(value >> 24));
    out->push_back(static_cast<char>(value >> 16));
    out->push_back(static_cast<char>(value >> 8));
    out->push_back(static_cast<char>(value));
}

// A chunk: its length, its type, its data, and the CRC-32 of type and data.
void PutChunk(std::string* out, const char type[4], const unsigned char* data, std::size_t size)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(size));
    // An offset, not a pointer: the appends below may reallocate the string.
    const std::size_t typeAt = out->size();
    out->append(type, 4);
    out->append(reinterpret_cast<const char*>(data), size);
    const auto* crcFrom = reinterpret_cast<const Bytef*>(out->data() + typeAt);
    // The length field stays out of the CRC; the 4 added is the type's bytes.
    PutBigEndian32(out, static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), crcFrom, static_cast<uInt>(size + 4))));
}

// Same byte order as PutBigEndian32, for chunk data: 3780 becomes 00 00 0E C4.
void PutU32(std::vector<unsigned char>* data, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        data->push_back(static_cast<unsigned char>(value >> shift));
}

}  // namespace

bool EncodePng(const WindowImage& image, std::string* out)
{
    // The size check keeps the row loop inside pixels. Failing here leaves *out untouched, while a
    // zlib failure leaves it partly written.
    if (out == nullptr || image.Empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        return false;
    out->assign("\x89PNG\r\n\x1a\n", 8);

    std::vector<unsigned char> header;
    PutU32(&header, static_cast<std::uint32_t>(image.width));
    PutU32(&header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // depth 8, RGB, deflate, adaptive filtering, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());

    // 96 dots per inch is 3780 per metre.
    std::vector<unsigned char> resolution;
    PutU32(&resolution, 3780);
    PutU32(&resolution, 3780);
    resolution.push_back(1);  // the unit is the metre
    PutChunk(out, "pHYs", resolution.data(), resolution.size());

    // Each row: filter type 0 (none), then R, G, B of every pixel.
    const std::size_t stride = 1 + static_cast<std::size_t>(image.width) * 3;
    // A 2 by 3 image has a stride of 7 and takes 21 bytes.
    std::vector<unsigned char> raw(stride * image.height);
    for (int y = 0; y < image.height; ++y) {
        unsigned char* row = raw.data() + stride * y;
        *row++ = 0;
        const COLORREF* pixel = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            *row++ = GetRValue(pixel[x]);
            *row++ = GetGValue(pixel[x]);
            *row++ = GetBValue(pixel[x]);
        }
    }
    // The worst-case size going in; compress2 lowers it to the bytes really written, which is what
    // IDAT must carry.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return false;
    PutChunk(out, "IDAT", packed.data(), packedSize);
    PutChunk(out, "IEND", nullptr, 0);
    return true;
}
