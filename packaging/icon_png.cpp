// Writes the desktop icons from the window icon (resource 200), so that every
// installed icon is the very picture the game window carries:
//
//   tavine_icon_png OUTDIR
//
// makes OUTDIR/scalable/tavine.svg, the 32 x 32 pixel art as squares, and
// OUTDIR/NxN/tavine.png for each hicolor size from 16 to 512 pixels, scaled
// as the window's own icon list is, and OUTDIR/tavine.ico, the icon group
// the Windows build carries (16, 24, 32, 48, 64, 128 and 256 pixels: the
// smaller as 32-bit bitmaps with their masks, 256 as PNG, as Windows keeps
// them). The files depend on nothing but the picture, so builds give the
// same bytes.
#include "platform/common/icon_scale.h"
#include "shell/resources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr int32_t SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
constexpr int32_t WINDOWS_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

bool writeFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(data, 1, size, f) == size;
    if (f != nullptr && std::fclose(f) != 0) {
        ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    return ok;
}

std::vector<uint8_t> png(const std::vector<uint8_t>& rgba, int32_t size) {
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < size; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgba.begin() + y * size * 4, rgba.begin() + (y + 1) * size * 4);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(size));
    put32(header, uint32_t(size));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

void put16le(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32le(std::vector<uint8_t>& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

// An icon picture as Windows stores it: a bitmap header of twice the height,
// the colours bottom-up as blue, green, red, alpha, then the 1-bit mask
// (set where the picture is clear), rows padded to four bytes.
std::vector<uint8_t> iconBitmap(const std::vector<uint8_t>& rgba, int32_t size) {
    std::vector<uint8_t> out;
    const uint32_t maskRow = uint32_t((size + 31) / 32 * 4);
    put32le(out, 40);
    put32le(out, uint32_t(size));
    put32le(out, uint32_t(size * 2));
    put16le(out, 1);
    put16le(out, 32);
    put32le(out, 0); // BI_RGB
    put32le(out, uint32_t(size * size * 4) + maskRow * uint32_t(size));
    for (int i = 0; i < 4; ++i) {
        put32le(out, 0);
    }
    for (int32_t y = size - 1; y >= 0; --y) {
        for (int32_t x = 0; x < size; ++x) {
            const uint8_t* p = rgba.data() + (y * size + x) * 4;
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    for (int32_t y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRow, 0);
        for (int32_t x = 0; x < size; ++x) {
            if (rgba[(y * size + x) * 4 + 3] == 0) {
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> iconFile(const uint8_t* icon) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int32_t size : WINDOWS_SIZES) {
        const std::vector<uint8_t> rgba = iconScale(icon, RESOURCE_ICON_SIZE, size);
        pictures.push_back(size >= 256 ? png(rgba, size) : iconBitmap(rgba, size));
        if (pictures.back().empty()) {
            return {};
        }
    }
    std::vector<uint8_t> out;
    put16le(out, 0);
    put16le(out, 1); // icons
    put16le(out, uint32_t(pictures.size()));
    uint32_t offset = 6 + 16 * uint32_t(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int32_t size = WINDOWS_SIZES[i];
        out.push_back(uint8_t(size >= 256 ? 0 : size)); // 0 stands for 256
        out.push_back(uint8_t(size >= 256 ? 0 : size));
        out.push_back(0); // no palette
        out.push_back(0);
        put16le(out, 1);  // planes
        put16le(out, 32); // bits a pixel
        put32le(out, uint32_t(pictures[i].size()));
        put32le(out, offset);
        offset += uint32_t(pictures[i].size());
    }
    for (const std::vector<uint8_t>& picture : pictures) {
        out.insert(out.end(), picture.begin(), picture.end());
    }
    return out;
}

// One path per colour, each row's runs of that colour as unit-high rectangles.
std::string svg(const uint8_t* rgba, int32_t size) {
    std::vector<uint32_t> order;
    std::map<uint32_t, std::string> paths;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size;) {
            const uint8_t* p = rgba + (y * size + x) * 4;
            const uint32_t colour = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            int32_t end = x + 1;
            while (end < size && std::equal(p, p + 4, rgba + (y * size + end) * 4)) {
                ++end;
            }
            if (p[3] != 0) {
                if (paths.find(colour) == paths.end()) {
                    order.push_back(colour);
                }
                // Appended piece by piece: GCC 12 takes "M" + a number for an
                // overlapping copy and warns (falsely) under the hardening flags.
                std::string& path = paths[colour];
                path += 'M';
                path += std::to_string(x);
                path += ' ';
                path += std::to_string(y);
                path += 'h';
                path += std::to_string(end - x);
                path += "v1h-";
                path += std::to_string(end - x);
                path += 'z';
            }
            x = end;
        }
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(size) + "\" height=\"" + std::to_string(size) + "\" viewBox=\"0 0 " +
                      std::to_string(size) + " " + std::to_string(size) + "\" shape-rendering=\"crispEdges\">\n";
    for (uint32_t colour : order) {
        char fill[64];
        std::snprintf(fill, sizeof fill, "fill=\"#%06x\"", colour >> 8);
        out += std::string("  <path ") + fill;
        if ((colour & 0xFF) != 0xFF) {
            std::snprintf(fill, sizeof fill, " fill-opacity=\"%.3f\"", (colour & 0xFF) / 255.0);
            out += fill;
        }
        out += " d=\"" + paths[colour] + "\"/>\n";
    }
    return out + "</svg>\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const uint8_t* icon = resourceIcon(RESOURCE_ICON_ID);
    if (icon == nullptr) {
        std::fprintf(stderr, "no icon resource\n");
        return 1;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir / "scalable", error);
    const std::string picture = svg(icon, RESOURCE_ICON_SIZE);
    if (!writeFile(dir / "scalable" / "tavine.svg", picture.data(), picture.size())) {
        return 1;
    }
    const std::vector<uint8_t> ico = iconFile(icon);
    if (ico.empty() || !writeFile(dir / "tavine.ico", ico.data(), ico.size())) {
        return 1;
    }
    for (int32_t size : SIZES) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::create_directories(dir / name, error);
        const std::vector<uint8_t> file = png(iconScale(icon, RESOURCE_ICON_SIZE, size), size);
        if (file.empty() || !writeFile(dir / name / "tavine.png", file.data(), file.size())) {
            return 1;
        }
    }
    return 0;
}
