/*
 * Loads the whole file into memory, decodes its header as big-endian 32-bit words, checks the
 * sizes against the bytes at hand, then turns each pixel into three bytes using the header's
 * colour masks. The checks all come before the image is touched, so a failed read leaves the
 * caller's XwdImage as it was. Pixel lookup does no checking of its own: ask inside() before at().
 */
#pragma once
// Window dumps as `xwd` writes them (24 or 32 bits a pixel, true colour),
// read into RGB for the screenshot tools of the end-to-end tests. Header
// only: the tools are built without the game and without the sanitizers.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

struct XwdImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb; // top-down, 3 bytes a pixel
    // Widened to size_t before multiplying. With width 640, pixel (2, 1) starts at byte (640 + 2)
    // * 3 = 1926.
    const uint8_t* at(int32_t x, int32_t y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

namespace xwd_detail {

inline uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Counts the zero bits below the mask: 0xFF0000 gives 16. An empty mask gives 0 instead of looping
// forever.
inline int shiftOf(uint32_t mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

} // namespace xwd_detail

// Reads the dump at `path`; on failure says why on stderr, prefixed by `tool`.
inline bool readXwd(const char* path, XwdImage& image, const char* tool) {
    using xwd_detail::be32;
    using xwd_detail::shiftOf;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open %s\n", tool, path);
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 25 words read below take 100 bytes.
    if (data.size() < 100) {
        std::fprintf(stderr, "%s: %s is too short for a window dump\n", tool, path);
        return false;
    }
    uint32_t h[25];
    for (int i = 0; i < 25; ++i) {
        h[i] = be32(&data[i * 4]);
    }
    const uint32_t headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7];
    const uint32_t bitsPerPixel = h[11], bytesPerLine = h[12];
    const uint32_t redMask = h[14], greenMask = h[15], blueMask = h[16], colours = h[19];
    if (h[1] != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
        width > 16384 || height > 16384) {
        std::fprintf(stderr, "%s: %s: unsupported dump (version %u, format %u, %u bits)\n", tool, path, h[1], format,
                     bitsPerPixel);
        return false;
    }
    // The colour map lies between header and pixels, 12 bytes an entry: a 104-byte header and 256
    // colours put the pixels at 3176.
    const size_t pixelsAt = size_t(headerSize) + size_t(colours) * 12;
    // Rows may be padded, so bytesPerLine can exceed the pixel bytes but never be less.
    if (pixelsAt + size_t(bytesPerLine) * height > data.size() || bytesPerLine < width * (bitsPerPixel / 8)) {
        std::fprintf(stderr, "%s: %s is cut short\n", tool, path);
        return false;
    }
    image.width = int32_t(width);
    image.height = int32_t(height);
    image.rgb.resize(size_t(width) * height * 3);
    const int bytes = int(bitsPerPixel / 8);
    const int redShift = shiftOf(redMask), greenShift = shiftOf(greenMask), blueShift = shiftOf(blueMask);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &data[pixelsAt + size_t(y) * bytesPerLine];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * bytes;
            uint32_t v = 0;
            for (int i = 0; i < bytes; ++i) {
                // Byte order 0 puts the lowest byte first: 10 20 30 (hex) becomes 0x302010,
                // otherwise 0x102030. With a red mask of 0xFF0000 the first gives red 0x30.
                v |= byteOrder == 0 ? uint32_t(p[i]) << (8 * i) : uint32_t(p[i]) << (8 * (bytes - 1 - i));
            }
            uint8_t* o = &image.rgb[(size_t(y) * width + x) * 3];
            o[0] = uint8_t((v & redMask) >> redShift);
            o[1] = uint8_t((v & greenMask) >> greenShift);
            o[2] = uint8_t((v & blueMask) >> blueShift);
        }
    }
    return true;
}
