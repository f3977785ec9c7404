// png2bmp: turns a PNG rendered from a picture's SVG into the 24-bit bitmap
// that the game decodes: 54-byte header, pixel rows right after it, bottom-up,
// each row padded to four bytes.
//
//   png2bmp INPUT.png OUTPUT.bmp [opaque|copy|decoder]
//
// opaque  (default) every pixel is laid over black.
// copy    pictures laid with a keyed surface copy (winks, balloons, the
//         hit-point icon): the key colour goes exactly where the picture is
//         transparent and into the top-left pixel, which is where that copy
//         takes its key from.
// decoder pictures drawn by the keyed decoder (name plates, lettering): the
//         same, but the key goes into the first stored (bottom-left) pixel and
//         every pixel is stored with red and blue exchanged, the byte order
//         that decoder reads.
// In both keyed modes the remaining pixels are made opaque over a black matte
// and never equal the key, so nothing vanishes by accident.
//
// Only what rsvg-convert writes needs to be read: 8-bit RGB or RGBA, not
// interlaced. Anything else is refused with a message, never guessed at.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t KEY_RED = 255;
constexpr uint8_t KEY_GREEN = 0;
constexpr uint8_t KEY_BLUE = 255;

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba; // top-down, 4 bytes a pixel
};

uint32_t readBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool fail(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "png2bmp: %s: %s\n", where.c_str(), message.c_str());
    return false;
}

int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

bool readPng(const std::string& path, Image& image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(path, "cannot open");
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) return fail(path, "not a PNG file");

    uint32_t colourType = 0;
    std::vector<uint8_t> compressed;
    bool haveHeader = false, ended = false;
    size_t at = 8;
    while (at + 12 <= bytes.size() && !ended) {
        uint32_t length = readBig32(&bytes[at]);
        if (length > bytes.size() - at - 12) return fail(path, "chunk runs past the end of the file");
        const uint8_t* type = &bytes[at + 4];
        const uint8_t* data = &bytes[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return fail(path, "bad IHDR chunk");
            image.width = readBig32(data);
            image.height = readBig32(data + 4);
            uint32_t depth = data[8];
            colourType = data[9];
            if (depth != 8 || (colourType != 2 && colourType != 6))
                return fail(path, "only 8-bit RGB or RGBA pictures are supported");
            if (data[10] != 0 || data[11] != 0 || data[12] != 0)
                return fail(path, "interlaced or unusual PNG not supported");
            if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384)
                return fail(path, "picture size out of range");
            haveHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + size_t(length);
    }
    if (!haveHeader) return fail(path, "no IHDR chunk");

    const uint32_t channels = colourType == 6 ? 4 : 3;
    const size_t rowBytes = size_t(image.width) * channels;
    std::vector<uint8_t> raw((rowBytes + 1) * image.height);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return fail(path, "zlib failed to start");
    z.next_in = compressed.data();
    z.avail_in = uInt(compressed.size());
    z.next_out = raw.data();
    z.avail_out = uInt(raw.size());
    int result = inflate(&z, Z_FINISH);
    size_t produced = raw.size() - z.avail_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced != raw.size()) return fail(path, "pixel data is damaged or short");

    image.rgba.assign(size_t(image.width) * image.height * 4, 0);
    std::vector<uint8_t> previous(rowBytes, 0), current(rowBytes);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = &raw[y * (rowBytes + 1)];
        uint8_t filter = row[0];
        for (size_t i = 0; i < rowBytes; ++i) {
            int a = i >= channels ? current[i - channels] : 0;
            int b = previous[i];
            int c = i >= channels ? previous[i - channels] : 0;
            int x = row[1 + i];
            switch (filter) {
            case 0: break;
            case 1: x += a; break;
            case 2: x += b; break;
            case 3: x += (a + b) / 2; break;
            case 4: x += paeth(a, b, c); break;
            default: return fail(path, "unknown row filter");
            }
            current[i] = uint8_t(x);
        }
        for (uint32_t px = 0; px < image.width; ++px) {
            uint8_t* out = &image.rgba[(size_t(y) * image.width + px) * 4];
            out[0] = current[px * channels];
            out[1] = current[px * channels + 1];
            out[2] = current[px * channels + 2];
            out[3] = channels == 4 ? current[px * channels + 3] : 255;
        }
        previous.swap(current);
    }
    return true;
}

void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: png2bmp INPUT.png OUTPUT.bmp [opaque|copy|decoder]\n");
        return 2;
    }
    std::string mode = argc == 4 ? argv[3] : "opaque";
    if (mode != "opaque" && mode != "copy" && mode != "decoder") {
        std::fprintf(stderr, "png2bmp: unknown mode '%s'\n", mode.c_str());
        return 2;
    }
    Image image;
    if (!readPng(argv[1], image)) return 1;

    const bool keyed = mode != "opaque";
    const uint32_t w = image.width, h = image.height;
    // Final colours, top-down, RGB.
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        uint8_t* q = &rgb[i * 3];
        if (keyed && p[3] < 128) {
            q[0] = KEY_RED;
            q[1] = KEY_GREEN;
            q[2] = KEY_BLUE;
            continue;
        }
        // Over a black matte: the colour scaled by its coverage, rounded.
        for (int c = 0; c < 3; ++c) q[c] = uint8_t((p[c] * p[3] + 127) / 255);
        if (keyed && q[0] == KEY_RED && q[1] == KEY_GREEN && q[2] == KEY_BLUE) q[1] = KEY_GREEN + 1;
    }
    if (mode == "copy") {
        rgb[0] = KEY_RED, rgb[1] = KEY_GREEN, rgb[2] = KEY_BLUE; // top-left
    } else if (mode == "decoder") {
        size_t bottomLeft = size_t(h - 1) * w * 3;
        rgb[bottomLeft] = KEY_RED, rgb[bottomLeft + 1] = KEY_GREEN, rgb[bottomLeft + 2] = KEY_BLUE;
    }

    const uint32_t padding = (4 - (w * 3) % 4) % 4;
    const uint32_t imageSize = (w * 3 + padding) * h;
    std::vector<uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    putLittle(out, 54 + imageSize, 4); // file size
    putLittle(out, 0, 4);              // reserved
    putLittle(out, 54, 4);             // pixel data offset
    putLittle(out, 40, 4);             // info header size
    putLittle(out, w, 4);
    putLittle(out, h, 4);              // positive: rows bottom-up
    putLittle(out, 1, 2);              // planes
    putLittle(out, 24, 2);             // bits per pixel
    putLittle(out, 0, 4);              // no compression
    putLittle(out, imageSize, 4);
    putLittle(out, 2835, 4);           // 72 dpi
    putLittle(out, 2835, 4);
    putLittle(out, 0, 4);
    putLittle(out, 0, 4);
    for (uint32_t row = h; row-- > 0;) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* q = &rgb[(size_t(row) * w + x) * 3];
            if (mode == "decoder") {
                out.push_back(q[0]), out.push_back(q[1]), out.push_back(q[2]);
            } else {
                out.push_back(q[2]), out.push_back(q[1]), out.push_back(q[0]);
            }
        }
        for (uint32_t i = 0; i < padding; ++i) out.push_back(0);
    }

    std::string temporary = std::string(argv[2]) + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "png2bmp: %s: cannot write\n", temporary.c_str());
        return 1;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "png2bmp: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
