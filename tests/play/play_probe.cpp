// Looks for the player-test: the pixel searches the play script needs beyond
// xwd_probe's points and differences, and loudness of the sound the game
// wrote through SDL's disk audio driver (raw signed 16-bit little-endian
// samples, interleaved channels).
//
//   play_probe DUMP count X Y W H R G B TOL      pixels within TOL of the colour
//   play_probe DUMP run X Y DX DY R G B TOL      length of the run of that colour from (X, Y)
//   play_probe DUMP find X Y DX DY N R G B TOL   first step (0..N-1) at that colour, or -1
//   play_probe DUMP extent X Y W H MAXSUM        "x0 y0 x1 y1" of pixels with r+g+b <= MAXSUM, or "none"
//   play_probe DUMP columns X Y W H MAXSUM GAP   "x0 x1" a line: column runs holding such pixels,
//                                                runs closer than GAP merged
//   play_probe DUMP bmp BMP X Y MODE [RX RY RW RH]
//                                                "matched total black": the game's 24-bit bitmap laid at
//                                                (X, Y) against the dump; MODE plain (all pixels),
//                                                decoder (bytes read as red, green, blue, key in the
//                                                first stored pixel) or copy (key at the top left);
//                                                key pixels are not counted; only the picture's
//                                                rectangle RX RY RW RH when given; black counts
//                                                the other pixels that are black on the dump
//   play_probe DUMP cells BMP X Y CX CY CW CH DX N PERCENT
//                                                of N cells CW x CH of the bitmap (laid at X, Y)
//                                                at (CX + i DX, CY), how many match the dump in
//                                                fewer than PERCENT per cent of their pixels
//   play_probe DUMP scaled SRC SX SY SW SH DX DY DW DH TOL
//                                                "matched total": the rectangle of SRC (a dump or a
//                                                bitmap) stretched onto the dump's rectangle, on a
//                                                grid of every fourth pixel, within TOL
//   play_probe RAW rms FROM TO WINDOW CHANNELS   per window of WINDOW bytes between byte offsets
//                                                FROM and TO (TO -1: the end), "offset rms" a line
//                                                (rms of full scale 32768)
// Window dumps are read as xwd writes them (24 or 32 bits a pixel, true colour).

#include "support/xwd_image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Image = XwdImage;

bool readFile(const char* path, std::vector<uint8_t>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "play_probe: cannot open %s\n", path);
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool near(const uint8_t* p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

int darkness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

// The rectangle cut to the dump; false when nothing of it is left.
bool clip(const Image& image, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > image.width) {
        w = image.width - x;
    }
    if (y + h > image.height) {
        h = image.height - y;
    }
    return w > 0 && h > 0;
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// A 24-bit uncompressed bitmap, as the game's pictures are stored. `swap`
// reads each pixel's bytes as red, green, blue (the keyed decoder's order);
// `key` receives the colour of the first stored (bottom-left) pixel.
bool readBmp(const char* path, Image& image, bool swap, uint8_t key[3]) {
    std::vector<uint8_t> data;
    if (!readFile(path, data)) {
        return false;
    }
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') {
        std::fprintf(stderr, "play_probe: %s is no bitmap\n", path);
        return false;
    }
    const uint32_t offset = le32(&data[10]);
    const auto width = static_cast<int32_t>(le32(&data[18]));
    const auto rawHeight = static_cast<int32_t>(le32(&data[22]));
    const int bits = data[28] | (data[29] << 8);
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    if (bits != 24 || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        offset + stride * size_t(height) > data.size()) {
        std::fprintf(stderr, "play_probe: %s is no 24-bit bitmap\n", path);
        return false;
    }
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t stored = rawHeight < 0 ? y : height - 1 - y;
        const uint8_t* row = &data[offset + stride * size_t(stored)];
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * 3;
            uint8_t* o = &image.rgb[(size_t(y) * width + x) * 3];
            o[0] = swap ? p[0] : p[2];
            o[1] = p[1];
            o[2] = swap ? p[2] : p[0];
        }
    }
    const uint8_t* first = &data[offset];
    key[0] = swap ? first[0] : first[2];
    key[1] = first[1];
    key[2] = swap ? first[2] : first[0];
    return true;
}

bool readPicture(const char* path, Image& image) {
    const std::string name(path);
    uint8_t key[3];
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0) {
        return readBmp(path, image, false, key);
    }
    return readXwd(path, image, "play_probe");
}

int usage() {
    std::fprintf(stderr, "usage: play_probe DUMP count|run|find|extent|columns ... | play_probe RAW rms ...\n");
    return 2;
}

int rms(const char* path, long long from, long long to, long long window, int channels) {
    std::vector<uint8_t> data;
    if (!readFile(path, data)) {
        return 1;
    }
    const long long frameBytes = 2LL * channels;
    if (channels < 1 || window < frameBytes) {
        return usage();
    }
    if (to < 0 || to > static_cast<long long>(data.size())) {
        to = static_cast<long long>(data.size());
    }
    from -= from % frameBytes;
    window -= window % frameBytes;
    for (long long start = from; start + window <= to; start += window) {
        double sum = 0;
        for (long long i = start; i < start + window; i += 2) {
            const auto v = static_cast<int16_t>(uint16_t(data[size_t(i)]) | (uint16_t(data[size_t(i + 1)]) << 8));
            sum += double(v) * double(v);
        }
        std::printf("%lld %.6f\n", start, std::sqrt(sum / double(window / 2)) / 32768.0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[2];
    auto num = [&](int i) { return int32_t(std::strtol(argv[i], nullptr, 10)); };
    if (command == "rms" && argc == 7) {
        return rms(argv[1], std::atoll(argv[3]), std::atoll(argv[4]), std::atoll(argv[5]), num(6));
    }
    Image image;
    if (!readXwd(argv[1], image, "play_probe")) {
        return 1;
    }
    if (command == "bmp" && (argc == 7 || argc == 11)) {
        const std::string mode = argv[6];
        if (mode != "plain" && mode != "decoder" && mode != "copy") {
            return usage();
        }
        Image picture;
        uint8_t key[3];
        if (!readBmp(argv[3], picture, mode == "decoder", key)) {
            return 1;
        }
        if (mode == "copy") {
            std::memcpy(key, picture.at(0, 0), 3);
        }
        const int32_t x0 = num(4), y0 = num(5);
        int32_t rx = 0, ry = 0, rw = picture.width, rh = picture.height;
        if (argc == 11) {
            rx = num(7), ry = num(8), rw = num(9), rh = num(10);
            if (!clip(picture, rx, ry, rw, rh)) {
                rw = rh = 0;
            }
        }
        long long matched = 0, total = 0, black = 0;
        for (int32_t j = ry; j < ry + rh; ++j) {
            for (int32_t i = rx; i < rx + rw; ++i) {
                const uint8_t* p = picture.at(i, j);
                if (mode != "plain" && std::memcmp(p, key, 3) == 0) {
                    continue;
                }
                ++total;
                if (!image.inside(x0 + i, y0 + j)) {
                    continue;
                }
                const uint8_t* q = image.at(x0 + i, y0 + j);
                if (std::memcmp(q, p, 3) == 0) {
                    ++matched;
                } else if (q[0] == 0 && q[1] == 0 && q[2] == 0) {
                    ++black;
                }
            }
        }
        std::printf("%lld %lld %lld\n", matched, total, black);
        return 0;
    }
    if (command == "cells" && argc == 13) {
        Image picture;
        uint8_t key[3];
        if (!readBmp(argv[3], picture, false, key)) {
            return 1;
        }
        const int32_t x0 = num(4), y0 = num(5), cx = num(6), cy = num(7), cw = num(8), ch = num(9);
        const int32_t dx = num(10), n = num(11), percent = num(12);
        int32_t below = 0;
        for (int32_t c = 0; c < n; ++c) {
            long long matched = 0, total = 0;
            for (int32_t j = cy; j < cy + ch; ++j) {
                for (int32_t i = cx + c * dx; i < cx + c * dx + cw; ++i) {
                    if (!picture.inside(i, j)) {
                        continue;
                    }
                    ++total;
                    matched += image.inside(x0 + i, y0 + j) && std::memcmp(image.at(x0 + i, y0 + j), picture.at(i, j), 3) == 0;
                }
            }
            below += total > 0 && matched * 100 < total * percent;
        }
        std::printf("%d\n", below);
        return 0;
    }
    if (command == "scaled" && argc == 13) {
        Image source;
        if (!readPicture(argv[3], source)) {
            return 1;
        }
        const int32_t sx = num(4), sy = num(5), sw = num(6), sh = num(7);
        const int32_t dx = num(8), dy = num(9), dw = num(10), dh = num(11), tolerance = num(12);
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
            return usage();
        }
        long long matched = 0, total = 0;
        for (int32_t j = 0; j < dh; j += 4) {
            for (int32_t i = 0; i < dw; i += 4) {
                const int32_t si = sx + int32_t((int64_t(i) * 2 + 1) * sw / (2 * int64_t(dw)));
                const int32_t sj = sy + int32_t((int64_t(j) * 2 + 1) * sh / (2 * int64_t(dh)));
                if (!source.inside(si, sj)) {
                    continue;
                }
                ++total;
                const uint8_t* p = source.at(si, sj);
                matched += image.inside(dx + i, dy + j) && near(image.at(dx + i, dy + j), p[0], p[1], p[2], tolerance);
            }
        }
        std::printf("%lld %lld\n", matched, total);
        return 0;
    }
    if (command == "count" && argc == 11) {
        int32_t x = num(3), y = num(4), w = num(5), h = num(6);
        long long count = 0;
        if (clip(image, x, y, w, h)) {
            for (int32_t j = y; j < y + h; ++j) {
                for (int32_t i = x; i < x + w; ++i) {
                    count += near(image.at(i, j), num(7), num(8), num(9), num(10));
                }
            }
        }
        std::printf("%lld\n", count);
        return 0;
    }
    if (command == "run" && argc == 11) {
        int32_t x = num(3), y = num(4);
        const int32_t dx = num(5), dy = num(6);
        int32_t length = 0;
        while (image.inside(x, y) && near(image.at(x, y), num(7), num(8), num(9), num(10)) && (dx != 0 || dy != 0)) {
            ++length;
            x += dx;
            y += dy;
        }
        std::printf("%d\n", length);
        return 0;
    }
    if (command == "find" && argc == 12) {
        int32_t x = num(3), y = num(4);
        const int32_t dx = num(5), dy = num(6), steps = num(7);
        for (int32_t i = 0; i < steps && image.inside(x, y); ++i, x += dx, y += dy) {
            if (near(image.at(x, y), num(8), num(9), num(10), num(11))) {
                std::printf("%d\n", i);
                return 0;
            }
        }
        std::printf("-1\n");
        return 0;
    }
    if (command == "extent" && argc == 8) {
        int32_t x = num(3), y = num(4), w = num(5), h = num(6);
        const int maxSum = num(7);
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        if (clip(image, x, y, w, h)) {
            for (int32_t j = y; j < y + h; ++j) {
                for (int32_t i = x; i < x + w; ++i) {
                    if (darkness(image.at(i, j)) <= maxSum) {
                        x0 = std::min(x0, i);
                        y0 = std::min(y0, j);
                        x1 = std::max(x1, i);
                        y1 = std::max(y1, j);
                    }
                }
            }
        }
        if (x1 < 0) {
            std::printf("none\n");
        } else {
            std::printf("%d %d %d %d\n", x0, y0, x1, y1);
        }
        return 0;
    }
    if (command == "columns" && argc == 9) {
        int32_t x = num(3), y = num(4), w = num(5), h = num(6);
        const int maxSum = num(7);
        const int32_t gap = num(8);
        if (!clip(image, x, y, w, h)) {
            return 0;
        }
        int32_t runStart = -1, lastInk = -1;
        for (int32_t i = x; i < x + w; ++i) {
            bool ink = false;
            for (int32_t j = y; j < y + h && !ink; ++j) {
                ink = darkness(image.at(i, j)) <= maxSum;
            }
            if (!ink) {
                continue;
            }
            if (runStart >= 0 && i - lastInk > gap) {
                std::printf("%d %d\n", runStart, lastInk);
                runStart = -1;
            }
            if (runStart < 0) {
                runStart = i;
            }
            lastInk = i;
        }
        if (runStart >= 0) {
            std::printf("%d %d\n", runStart, lastInk);
        }
        return 0;
    }
    return usage();
}
