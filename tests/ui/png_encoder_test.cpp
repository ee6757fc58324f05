// The screenshots' PNG encoder, read back by another decoder: ImageMagick's
// (libpng, which checks every chunk's CRC and the zlib stream's checksum)
// must find the same size and the same pixels, row by row.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/skip_or_fail.h"
#include "support/temp_path.h"
#include "ui/png_encoder.h"

namespace {

// Encodes generated images as PNG files and compares what ImageMagick decodes with the source
// pixels. Pattern makes an image, EncodePng turns it into bytes, and DecodedRgb runs the external
// tools on the saved file and splits their output into a size and raw RGB. Without the tools the
// comparison is skipped or fails, as the macro decides; the test of images without pixels needs no
// tools.
bool HaveImageMagick()
{
    return std::system("convert -version 2>/dev/null | grep -q ImageMagick") == 0;
}

// The pixels as ImageMagick decodes them: R, G, B bytes, top row first.
std::string DecodedRgb(const std::string& png, std::string* size)
{
    std::string out;
    // identify prints the size with no newline, so the raw pixels follow it directly in the same
    // stream.
    const std::string command = "identify -format '%w x %h' '" + png + "' && convert '" + png + "' rgb:-";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    if (pclose(pipe) != 0)
        return "";
    // For a 5 by 2 image the output starts "5 x 2" and then byte 1: x is 1, the search starts at 4
    // and end is 5. The first pixel byte must not be an ASCII digit, or it would be taken into the
    // height; Pattern starts with 1, 2, 3.
    const std::size_t x = out.find(" x ");
    std::size_t end = x == std::string::npos ? std::string::npos : out.find_first_not_of("0123456789", x + 3);
    if (end == std::string::npos)
        return "";
    *size = out.substr(0, end);
    return out.substr(end);
}

struct Case {
    const char* name;
    int width;
    int height;
};

WindowImage Pattern(const Case& c)
{
    WindowImage image;
    image.width = c.width;
    image.height = c.height;
    // The casts wrap at 256: at x = 299 red is 2094, stored as 46. Each channel follows its own
    // formula, so swapped channels or rows show up.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            image.pixels.push_back(RGB(static_cast<BYTE>(x * 7 + 1), static_cast<BYTE>(y * 13 + 2),
                                       static_cast<BYTE>((x ^ y) + 3)));
    return image;
}

TEST(PngEncoder, AnotherDecoderReadsTheSamePixels)
{
    if (!HaveImageMagick()) {
        SKIP_OR_FAIL_IN_CI() << "ImageMagick's convert and identify are needed to decode the files";
    }
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const Case cases[] = {
        {.name = "one pixel", .width = 1, .height = 1},
        {.name = "wider than high", .width = 5, .height = 2},
        {.name = "higher than wide", .width = 2, .height = 7},
        {.name = "rows longer than a byte counts", .width = 300, .height = 3},
        {.name = "a window's size", .width = 494, .height = 492},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowImage image = Pattern(c);
        std::string bytes;
        ASSERT_TRUE(EncodePng(image, &bytes));
        const std::string path = dir.path + "/shot.png";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the tools read it.
        std::ofstream(path, std::ios::binary) << bytes;

        std::string size;
        const std::string rgb = DecodedRgb(path, &size);
        EXPECT_EQ(size, std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string expected;
        for (COLORREF p : image.pixels) {
            expected.push_back(static_cast<char>(GetRValue(p)));
            expected.push_back(static_cast<char>(GetGValue(p)));
            expected.push_back(static_cast<char>(GetBValue(p)));
        }
        // Compared as a bool so that a failure prints the sizes and not the binary data.
        EXPECT_TRUE(rgb == expected) << "decoded " << rgb.size() << " bytes, " << expected.size() << " expected";
    }
}

TEST(PngEncoder, AnImageWithoutPixelsIsNoPicture)
{
    std::string bytes = "left as it was";
    EXPECT_FALSE(EncodePng(WindowImage{}, &bytes));
    WindowImage short_of_pixels;
    short_of_pixels.width = 4;
    short_of_pixels.height = 4;
    // One pixel short of the 16 that 4 by 4 needs.
    short_of_pixels.pixels.resize(15);
    EXPECT_FALSE(EncodePng(short_of_pixels, &bytes));
}

}  // namespace
