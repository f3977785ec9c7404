// The picture converter of the data pipeline (data/tools/png2bmp) on small
// PNGs made in code: the bitmap layout the game's decoder expects, and the key
// colour exactly where a keyed picture is transparent and nowhere else.

#ifdef TAVINE_PNG2BMP

#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

void putBig32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += char(v >> (8 * i));
}

void chunk(std::string& png, const char* type, const std::string& data) {
    putBig32(png, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    putBig32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An RGBA PNG of w x h pixels, rows top-down, every row with filter 0.
std::string png(int w, int h, const std::vector<Rgba>& pixels) {
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw += char(0);
        for (int x = 0; x < w; ++x) {
            const Rgba& p = pixels[size_t(y * w + x)];
            raw += char(p.r), raw += char(p.g), raw += char(p.b), raw += char(p.a);
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(size);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBig32(header, uint32_t(w));
    putBig32(header, uint32_t(h));
    header += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    return out;
}

uint32_t little(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
    return v;
}

// Converts and returns the bitmap, or "" when the tool failed.
std::string convert(const std::string& pngBytes, const char* mode) {
    TempDir dir;
    writeBytesToFile("in.png", pngBytes);
    std::string command = std::string("\"") + TAVINE_PNG2BMP + "\" in.png out.bmp " + mode + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return readBytesFromFile("out.bmp");
}

// The stored bytes of the pixel at (x, y), y counted from the top.
std::string stored(const std::string& bmp, int x, int y) {
    int w = int(little(bmp, 18, 4)), h = int(little(bmp, 22, 4));
    int row = w * 3 + (4 - (w * 3) % 4) % 4;
    return bmp.substr(size_t(54 + (h - 1 - y) * row + x * 3), 3);
}

const std::string KEY("\xFF\x00\xFF", 3);

// 3 x 2: top row clear, half-covered orange, opaque magenta; bottom row
// opaque blue, barely covered red, opaque white.
std::vector<Rgba> sample() {
    return {{0, 0, 0, 0},     {255, 128, 0, 128}, {255, 0, 255, 255},
            {0, 0, 255, 255}, {255, 0, 0, 100},   {255, 255, 255, 255}};
}

TEST(Png2Bmp, OpaqueBitmapHasTheGamesLayout) {
    std::string bmp = convert(png(3, 2, sample()), "opaque");
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(little(bmp, 10, 4), 54u);        // pixels right after the headers
    EXPECT_EQ(little(bmp, 14, 4), 40u);
    EXPECT_EQ(int32_t(little(bmp, 22, 4)), 2); // positive height: bottom-up rows
    EXPECT_EQ(little(bmp, 28, 2), 24u);
    EXPECT_EQ(little(bmp, 30, 4), 0u);
    EXPECT_EQ(bmp.size(), 54u + 2 * 12);       // 9 bytes a row padded to 12
    EXPECT_EQ(little(bmp, 2, 4), bmp.size());
    EXPECT_EQ(stored(bmp, 0, 1), std::string("\xFF\x00\x00", 3)); // blue, stored B G R
    EXPECT_EQ(stored(bmp, 0, 0), std::string("\x00\x00\x00", 3)); // clear over black
    EXPECT_EQ(stored(bmp, 2, 0), KEY);                             // no key in opaque pictures: kept as drawn
}

TEST(Png2Bmp, CopyKeyExactlyWhereTransparentAndAtTopLeft) {
    std::string bmp = convert(png(3, 2, sample()), "copy");
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(stored(bmp, 0, 0), KEY);                     // transparent, and the top-left key pixel
    EXPECT_EQ(stored(bmp, 1, 1), KEY);                     // alpha 100 of 255 counts as transparent
    EXPECT_NE(stored(bmp, 1, 0), KEY);                     // alpha 128 is kept, made opaque
    EXPECT_EQ(stored(bmp, 1, 0), std::string("\x00\x40\x80", 3)); // orange at half cover over black
    EXPECT_NE(stored(bmp, 2, 0), KEY);                     // drawn magenta never equals the key
    EXPECT_EQ(stored(bmp, 2, 1), std::string("\xFF\xFF\xFF", 3));
}

TEST(Png2Bmp, DecoderSwapsRedAndBlueAndKeysTheFirstStoredPixel) {
    std::vector<Rgba> pixels = sample();
    pixels[3] = {0, 0, 255, 255}; // bottom-left opaque: the key is forced there all the same
    std::string bmp = convert(png(3, 2, pixels), "decoder");
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(bmp.substr(54, 3), KEY);                                    // first stored pixel
    EXPECT_EQ(stored(bmp, 0, 0), KEY);                                    // transparent
    EXPECT_EQ(stored(bmp, 2, 1), std::string("\xFF\xFF\xFF", 3));
    EXPECT_EQ(stored(bmp, 1, 0), std::string("\x80\x40\x00", 3));         // R G B order for the keyed decoder
    EXPECT_NE(stored(bmp, 2, 0), KEY);
}

TEST(Png2Bmp, RefusesWhatIsNoPng) {
    EXPECT_TRUE(convert("GIF89a not a png", "opaque").empty());
    std::string cut = png(3, 2, sample());
    cut.resize(cut.size() - 30);
    EXPECT_TRUE(convert(cut, "copy").empty());
}

} // namespace

#endif
