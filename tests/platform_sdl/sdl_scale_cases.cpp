// How the SDL backend lays its picture into a larger window or display:
// where it goes, whether it is crisp or smooth, and that drawing only the
// rows that changed gives the same pixels as drawing everything. Pure
// arithmetic on pixels: no display needed.
#include "platform/sdl/sdl_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Layout {
    int32_t sourceWidth, sourceHeight, areaWidth, areaHeight;
    int32_t x, y, width, height, factor;
};

TEST(SdlScale, WholeScalesWhereTheyFillTheAreaAndTheBestFitOtherwise) {
    const Layout cases[] = {
        {640, 480, 640, 480, 0, 0, 640, 480, 1},          // the game's own size
        {640, 480, 1280, 1024, 0, 32, 1280, 960, 2},      // 2x exactly across
        {640, 480, 1920, 1080, 320, 60, 1280, 960, 2},    // 2x with borders, not 2.25x unevenly
        {640, 480, 2560, 1440, 320, 0, 1920, 1440, 3},
        {640, 480, 3840, 2160, 640, 120, 2560, 1920, 4},  // 4K: 4x, not 4.5x
        {640, 480, 1024, 768, 0, 0, 1024, 768, 0},        // 1x would leave too much: smooth 1.6x
        {640, 480, 1366, 768, 171, 0, 1024, 768, 0},
        {640, 480, 1600, 900, 200, 0, 1200, 900, 0},
        {640, 480, 320, 240, 0, 0, 320, 240, 0},          // smaller than the picture
        {640, 502, 640, 502, 0, 0, 640, 502, 1},          // the window with its bar
        {640, 502, 1300, 1010, 10, 3, 1280, 1004, 2},     // a window dragged a little past 2x
        {640, 502, 1000, 700, 54, 0, 892, 700, 0},        // a wide window: full height, centred
    };
    for (const Layout& c : cases) {
        SdlScale s;
        scalePrepare(&s, c.sourceWidth, c.sourceHeight, c.areaWidth, c.areaHeight);
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " in " << c.areaWidth << "x"
                                        << c.areaHeight);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.factor, c.factor);
        EXPECT_LE(s.x + s.width, c.areaWidth);
        EXPECT_LE(s.y + s.height, c.areaHeight);
    }
}

const uint32_t UNTOUCHED = 0x12345678u;

std::vector<uint32_t> noise(int32_t width, int32_t height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        p = 0xFF000000u | (seed >> 8);
    }
    return pixels;
}

std::vector<uint32_t> drawAll(const SdlScale& s, const std::vector<uint32_t>& source) {
    std::vector<uint32_t> area(static_cast<size_t>(s.areaWidth) * s.areaHeight, UNTOUCHED);
    scaleDraw(s, source.data(), s.sourceWidth, area.data(), s.areaWidth, 0, s.areaHeight - 1);
    return area;
}

TEST(SdlScale, WholeScaleRepeatsEachPixelAndLeavesTheBordersAlone) {
    SdlScale s;
    scalePrepare(&s, 64, 48, 200, 100); // 2x at (36, 2)
    ASSERT_EQ(s.factor, 2);
    std::vector<uint32_t> source = noise(64, 48, 7);
    std::vector<uint32_t> area = drawAll(s, source);
    for (int32_t y = 0; y < s.areaHeight; ++y) {
        for (int32_t x = 0; x < s.areaWidth; ++x) {
            uint32_t got = area[static_cast<size_t>(y) * s.areaWidth + x];
            bool inside = x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height;
            uint32_t want = inside ? source[static_cast<size_t>((y - s.y) / 2) * 64 + (x - s.x) / 2] : UNTOUCHED;
            ASSERT_EQ(got, want) << "at " << x << "," << y;
        }
    }
}

TEST(SdlScale, SmoothScaleBlendsEdgesAndKeepsFlatColoursExact) {
    SdlScale s;
    scalePrepare(&s, 64, 48, 100, 75); // 1.5625x: smooth
    ASSERT_EQ(s.factor, 0);
    // Left half black, right half white: across the edge the values climb
    // through greys; away from it they stay what they were.
    std::vector<uint32_t> source(64 * 48);
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            source[static_cast<size_t>(y) * 64 + x] = x < 32 ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    std::vector<uint32_t> area = drawAll(s, source);
    const uint32_t* row = area.data() + 30 * 100;
    int32_t greys = 0;
    for (int32_t x = 1; x < 100; ++x) {
        ASSERT_GE(row[x] & 0xFF, row[x - 1] & 0xFF) << "at " << x;
        uint32_t v = row[x] & 0xFF;
        greys += v != 0 && v != 0xFF;
        EXPECT_EQ((row[x] >> 8) & 0xFF, v); // grey stays grey
    }
    EXPECT_GE(greys, 1);
    EXPECT_LE(greys, 3);
    EXPECT_EQ(row[0], 0xFF000000u);
    EXPECT_EQ(row[99], 0xFFFFFFFFu);
    // A flat picture stays exactly flat, to the last row and column.
    std::vector<uint32_t> flat(64 * 48, 0xFF336699u);
    for (uint32_t p : drawAll(s, flat)) {
        ASSERT_EQ(p, 0xFF336699u);
    }
}

TEST(SdlScale, DrawingTheChangedRowsGivesWhatDrawingEverythingGives) {
    const int32_t areas[][2] = {{1280, 960}, {1920, 1080}, {1000, 750}, {1366, 768}, {640, 480}};
    for (const auto& a : areas) {
        SdlScale s;
        scalePrepare(&s, 640, 480, a[0], a[1]);
        SCOPED_TRACE(testing::Message() << a[0] << "x" << a[1]);
        std::vector<uint32_t> before = noise(640, 480, 1);
        std::vector<uint32_t> after = before;
        // One text line changes, and the last row.
        std::vector<uint32_t> line = noise(640, 20, 2);
        std::copy(line.begin(), line.end(), after.begin() + 400 * 640);
        std::fill(after.end() - 640, after.end(), 0xFFFF0000u);
        std::vector<uint32_t> area = drawAll(s, before);
        for (auto [first, last] : {std::pair{400, 419}, std::pair{479, 479}}) {
            int32_t targetFirst = 0;
            int32_t targetLast = 0;
            ASSERT_TRUE(scaleTargetRows(s, first, last, &targetFirst, &targetLast));
            scaleDraw(s, after.data(), 640, area.data(), s.areaWidth, targetFirst, targetLast);
        }
        EXPECT_TRUE(area == drawAll(s, after));
    }
}

} // namespace
