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
//   xwd_probe DUMP textlike OTHER X Y OX OY W H R G B
//                                            compares the text of colour R G B in the rectangle
//                                            X Y W H of DUMP with that at OX OY in OTHER, as two
//                                            builds draw the same line in different faces: the
//                                            ink's box at the same place (3 pixels either way,
//                                            the widths within a quarter), as much ink within a
//                                            factor of 2.5, and, on a line of 40 pixels and more,
//                                            the ink spread along it alike (correlation of the
//                                            column profiles of at least 0.5, both stretched to
//                                            the box; one or two characters of two faces need not
//                                            be alike in their strokes). Prints the
//                                            figures and "alike" or "unlike"; exits 0 or 1
// Coordinates are pixels of the dump, origin at the top left.

#include "support/xwd_image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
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

// Pixels within 48 of a colour in every channel: the text's own pixels and
// the nearly covered edges of its strokes.
struct Ink {
    int64_t count = 0;
    int32_t left = 0, top = 0, right = -1, bottom = -1; // inclusive, relative to the rectangle
    std::vector<double> columns;                        // ink per column
};

Ink inkOf(const Image& image, int32_t x, int32_t y, int32_t w, int32_t h, const int rgb[3]) {
    Ink ink;
    ink.columns.assign(size_t(w), 0.0);
    ink.left = w;
    ink.top = h;
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            const uint8_t* p = image.at(x + i, y + j);
            if (std::abs(p[0] - rgb[0]) <= 48 && std::abs(p[1] - rgb[1]) <= 48 && std::abs(p[2] - rgb[2]) <= 48) {
                ++ink.count;
                ink.columns[size_t(i)] += 1;
                ink.left = std::min(ink.left, i);
                ink.right = std::max(ink.right, i);
                ink.top = std::min(ink.top, j);
                ink.bottom = std::max(ink.bottom, j);
            }
        }
    }
    return ink;
}

// The column profile of the ink's box resampled to n bins.
std::vector<double> profile(const Ink& ink, int n) {
    std::vector<double> bins(size_t(n), 0.0);
    const int32_t w = ink.right - ink.left + 1;
    for (int32_t i = 0; i < w; ++i) {
        bins[size_t(int64_t(i) * n / w)] += ink.columns[size_t(ink.left + i)];
    }
    return bins;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(a.size());
    mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

int usage() {
    std::fprintf(stderr, "usage: xwd_probe DUMP size|png OUT [X Y W H]|probe X Y...|stats X Y W H|diff[rows] OTHER X Y W H|blocks K X Y W H|textlike OTHER X Y OX OY W H R G B\n");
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
    if (command == "textlike" && argc == 13) {
        Image other;
        if (!readXwd(argv[3], other, "xwd_probe")) {
            return 1;
        }
        int32_t x = num(4), y = num(5), ox = num(6), oy = num(7), w = num(8), h = num(9);
        int32_t w2 = w, h2 = h;
        const int rgb[3] = {num(10), num(11), num(12)};
        if (!clipRect(image, x, y, w, h) || !clipRect(other, ox, oy, w2, h2)) {
            return 1;
        }
        const Ink a = inkOf(image, x, y, w, h, rgb);
        const Ink b = inkOf(other, ox, oy, w, h, rgb);
        if (a.count < 20 || b.count < 20) {
            std::printf("ink %lld %lld: unlike (no text)\n", static_cast<long long>(a.count),
                        static_cast<long long>(b.count));
            return 1;
        }
        const double widths = double(a.right - a.left + 1) / double(b.right - b.left + 1);
        const double amount = double(a.count) / double(b.count);
        const double alikeSpread = correlation(profile(a, 64), profile(b, 64));
        const bool alike = std::abs(a.left - b.left) <= 3 && std::abs(a.top - b.top) <= 3 &&
                           std::abs(a.bottom - b.bottom) <= 3 && widths >= 0.8 && widths <= 1.25 &&
                           amount >= 0.4 && amount <= 2.5 &&
                           (std::min(a.right - a.left, b.right - b.left) + 1 < 40 || alikeSpread >= 0.5);
        std::printf("ink %lld %lld box %d,%d-%d,%d %d,%d-%d,%d widths %.2f spread %.2f: %s\n",
                    static_cast<long long>(a.count), static_cast<long long>(b.count), a.left, a.top, a.right,
                    a.bottom, b.left, b.top, b.right, b.bottom, widths, alikeSpread, alike ? "alike" : "unlike");
        return alike ? 0 : 1;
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
