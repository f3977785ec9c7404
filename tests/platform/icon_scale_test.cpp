// The window icon at other sizes: whole enlargements stay crisp pixel art,
// reductions average by alpha so clear pixels never darken the key cap, and
// uneven sizes keep edges that fall on a pixel boundary sharp.
#include "platform/common/icon_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Pixel {
    uint8_t r, g, b, a;
};

std::vector<uint8_t> picture(const std::vector<Pixel>& pixels) {
    std::vector<uint8_t> out;
    for (const Pixel& p : pixels) {
        out.insert(out.end(), {p.r, p.g, p.b, p.a});
    }
    return out;
}

Pixel at(const std::vector<uint8_t>& rgba, int32_t side, int32_t x, int32_t y) {
    const uint8_t* p = rgba.data() + (y * side + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void expectPixel(const Pixel& got, const Pixel& want, const char* what) {
    EXPECT_EQ(got.r, want.r) << what;
    EXPECT_EQ(got.g, want.g) << what;
    EXPECT_EQ(got.b, want.b) << what;
    EXPECT_EQ(got.a, want.a) << what;
}

} // namespace

TEST(IconScale, WholeEnlargementsCopyEachPixelIntoABlock) {
    // Three by three, every pixel different, half-clear ones among them.
    std::vector<Pixel> pixels;
    for (int i = 0; i < 9; ++i) {
        pixels.push_back({uint8_t(20 * i), uint8_t(255 - 20 * i), uint8_t(7 * i), uint8_t(i % 3 == 0 ? 128 : 255)});
    }
    const std::vector<uint8_t> source = picture(pixels);
    for (int32_t to : {3, 6, 9, 12}) {
        const std::vector<uint8_t> out = iconScale(source.data(), 3, to);
        ASSERT_EQ(out.size(), size_t(to) * to * 4) << to;
        const int32_t factor = to / 3;
        for (int32_t y = 0; y < to; ++y) {
            for (int32_t x = 0; x < to; ++x) {
                expectPixel(at(out, to, x, y), pixels[(y / factor) * 3 + x / factor], "block copy");
            }
        }
    }
}

TEST(IconScale, ReductionsAverageColoursByTheirAlpha) {
    struct Case {
        const char* what;
        std::vector<Pixel> quad; // 2 x 2 reduced to one pixel
        Pixel want;
    };
    const Case cases[] = {
        {"one opaque pixel among clear black ones keeps its colour",
         {{200, 40, 10, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {200, 40, 10, 64}},
        {"two opaque pixels mix evenly",
         {{200, 0, 0, 255}, {0, 0, 100, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {100, 0, 50, 128}},
        {"a faint pixel weighs less than an opaque one",
         {{255, 0, 0, 255}, {0, 0, 255, 85}, {255, 0, 0, 255}, {255, 0, 0, 255}},
         {230, 0, 26, 213}},
        {"all clear stays clear and black",
         {{9, 9, 9, 0}, {90, 90, 90, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> source = picture(c.quad);
        const std::vector<uint8_t> out = iconScale(source.data(), 2, 1);
        ASSERT_EQ(out.size(), 4u) << c.what;
        expectPixel(at(out, 1, 0, 0), c.want, c.what);
    }
}

TEST(IconScale, UnevenSizesKeepAreasAndEdgesOnPixelBoundaries) {
    // 32 x 32: the left half opaque plum, the right half clear. Every desktop
    // size halves the width at a whole pixel, so the edge stays sharp and
    // both halves stay uniform.
    std::vector<Pixel> pixels;
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            pixels.push_back(x < 16 ? Pixel{0x2B, 0x22, 0x33, 0xFF} : Pixel{0, 0, 0, 0});
        }
    }
    const std::vector<uint8_t> source = picture(pixels);
    for (int32_t to : {16, 22, 24, 48, 128, 512}) {
        const std::vector<uint8_t> out = iconScale(source.data(), 32, to);
        ASSERT_EQ(out.size(), size_t(to) * to * 4) << to;
        int32_t wrong = 0;
        for (int32_t y = 0; y < to; ++y) {
            for (int32_t x = 0; x < to; ++x) {
                const Pixel p = at(out, to, x, y);
                const Pixel want = x < to / 2 ? Pixel{0x2B, 0x22, 0x33, 0xFF} : Pixel{0, 0, 0, 0};
                wrong += p.r != want.r || p.g != want.g || p.b != want.b || p.a != want.a;
            }
        }
        EXPECT_EQ(wrong, 0) << "size " << to;
    }
    // An edge inside a target pixel shares it by area: 3 -> 2 splits the
    // middle source column between both target columns.
    const std::vector<uint8_t> stripe = picture({{255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 0},
                                                 {255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 0},
                                                 {255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 0}});
    const std::vector<uint8_t> out = iconScale(stripe.data(), 3, 2);
    EXPECT_EQ(at(out, 2, 0, 0).a, 170); // two thirds of its area
    EXPECT_EQ(at(out, 2, 1, 0).a, 0);
}

TEST(IconScale, NothingToScaleGivesNothing) {
    const std::vector<uint8_t> one = picture({{1, 2, 3, 4}});
    EXPECT_TRUE(iconScale(nullptr, 32, 16).empty());
    EXPECT_TRUE(iconScale(one.data(), 0, 16).empty());
    EXPECT_TRUE(iconScale(one.data(), 1, 0).empty());
    EXPECT_TRUE(iconScale(one.data(), 1, -4).empty());
}
