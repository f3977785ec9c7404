// A small screenshot tool for the end-to-end test: reads an X window dump
// (as `xwd` writes it, 24 or 32 bits a pixel, true colour) and
//   xwd_probe DUMP size                      prints "width height"
//   xwd_probe DUMP png OUT [X Y W H]         writes the dump, or a part, as PNG
//   xwd_probe DUMP probe X Y [X Y ...]       prints "r g b" for each point
//   xwd_probe DUMP stats X Y W H             prints "distinct r g b count" (commonest colour)
//   xwd_probe DUMP diff OTHER X Y W H        prints how many pixels differ
//   xwd_probe DUMP diffrows OTHER X Y W H    prints how many rows from Y on differ, up to
//                                            the first row that is the same in both
//   xwd_probe DUMP blocks K X Y W H          prints "uneven total": of the K x K blocks the
//                                            rectangle splits into, how many are not of one
//                                            colour (0 for a picture scaled K times, crisply)
// Coordinates are pixels of the dump, origin at the top left.

#include "support/xwd_image.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Image = XwdImage;

void put32(std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) {
        out.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

void chunk(std::string& out, const char* type, const std::string& body) {
    put32(out, uint32_t(body.size()));
    std::string typed(type, 4);
    typed += body;
    out += typed;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

bool writePng(const Image& image, const char* path, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    std::string raw;
    for (int32_t y = y0; y < y0 + h; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(image.at(x0, y)), size_t(w) * 3);
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 6) != Z_OK) {
        return false;
    }
    packed.resize(size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), std::streamsize(png.size()));
    return bool(out);
}

bool clipRect(const Image& image, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > image.width || y + h > image.height) {
        std::fprintf(stderr, "xwd_probe: rectangle %d,%d %dx%d lies outside the %dx%d dump\n", x, y, w, h,
                     image.width, image.height);
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: xwd_probe DUMP size|png OUT [X Y W H]|probe X Y...|stats X Y W H|diff[rows] OTHER X Y W H|blocks K X Y W H\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    Image image;
    if (!readXwd(argv[1], image, "xwd_probe")) {
        return 1;
    }
    const std::string command = argv[2];
    auto num = [&](int i) { return int32_t(std::strtol(argv[i], nullptr, 10)); };
    if (command == "size") {
        std::printf("%d %d\n", image.width, image.height);
        return 0;
    }
    if (command == "png" && (argc == 4 || argc == 8)) {
        int32_t x = 0, y = 0, w = image.width, h = image.height;
        if (argc == 8) {
            x = num(4), y = num(5), w = num(6), h = num(7);
            if (!clipRect(image, x, y, w, h)) {
                return 1;
            }
        }
        return writePng(image, argv[3], x, y, w, h) ? 0 : 1;
    }
    if (command == "probe" && argc >= 5 && (argc - 3) % 2 == 0) {
        for (int i = 3; i + 1 < argc; i += 2) {
            const int32_t x = num(i), y = num(i + 1);
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
                std::fprintf(stderr, "xwd_probe: point %d,%d lies outside the dump\n", x, y);
                return 1;
            }
            const uint8_t* p = image.at(x, y);
            std::printf("%d %d %d\n", p[0], p[1], p[2]);
        }
        return 0;
    }
    if (command == "stats" && argc == 7) {
        int32_t x = num(3), y = num(4), w = num(5), h = num(6);
        if (!clipRect(image, x, y, w, h)) {
            return 1;
        }
        std::map<uint32_t, int64_t> counts;
        for (int32_t j = y; j < y + h; ++j) {
            for (int32_t i = x; i < x + w; ++i) {
                const uint8_t* p = image.at(i, j);
                ++counts[(uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]];
            }
        }
        uint32_t best = 0;
        int64_t bestCount = -1;
        for (const auto& [colour, count] : counts) {
            if (count > bestCount) {
                best = colour;
                bestCount = count;
            }
        }
        std::printf("%zu %u %u %u %lld\n", counts.size(), best >> 16, (best >> 8) & 0xFF, best & 0xFF,
                    static_cast<long long>(bestCount));
        return 0;
    }
    if (command == "blocks" && argc == 8) {
        int32_t k = num(3), x = num(4), y = num(5), w = num(6), h = num(7);
        if (k < 1 || !clipRect(image, x, y, w, h)) {
            return 1;
        }
        int64_t uneven = 0;
        int64_t total = 0;
        for (int32_t by = y; by + k <= y + h; by += k) {
            for (int32_t bx = x; bx + k <= x + w; bx += k) {
                bool even = true;
                for (int32_t j = by; j < by + k && even; ++j) {
                    for (int32_t i = bx; i < bx + k && even; ++i) {
                        even = std::memcmp(image.at(i, j), image.at(bx, by), 3) == 0;
                    }
                }
                uneven += !even;
                ++total;
            }
        }
        std::printf("%lld %lld\n", static_cast<long long>(uneven), static_cast<long long>(total));
        return 0;
    }
    if (command == "diffrows" && argc == 8) {
        Image other;
        if (!readXwd(argv[3], other, "xwd_probe")) {
            return 1;
        }
        int32_t x = num(4), y = num(5), w = num(6), h = num(7);
        if (!clipRect(image, x, y, w, h) || !clipRect(other, x, y, w, h)) {
            return 1;
        }
        int32_t rows = 0;
        for (int32_t j = y; j < y + h; ++j) {
            if (std::memcmp(image.at(x, j), other.at(x, j), size_t(w) * 3) == 0) {
                break;
            }
            ++rows;
        }
        std::printf("%d\n", rows);
        return 0;
    }
    if (command == "diff" && argc == 8) {
        Image other;
        if (!readXwd(argv[3], other, "xwd_probe")) {
            return 1;
        }
        int32_t x = num(4), y = num(5), w = num(6), h = num(7);
        if (!clipRect(image, x, y, w, h) || !clipRect(other, x, y, w, h)) {
            return 1;
        }
        int64_t differ = 0;
        for (int32_t j = y; j < y + h; ++j) {
            for (int32_t i = x; i < x + w; ++i) {
                differ += std::memcmp(image.at(i, j), other.at(i, j), 3) != 0;
            }
        }
        std::printf("%lld\n", static_cast<long long>(differ));
        return 0;
    }
    return usage();
}
