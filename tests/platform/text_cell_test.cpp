// Sizing by the ink (platform/common/text_cell) and the rendered lines a
// face keeps (platform/common/text_line_cache), with their widths and masks, shared by every rasteriser.
#include "platform/common/text_cell.h"
#include "platform/common/text_line_cache.h"
#include "platform/common/text_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A face whose ink takes `up` of its size above the baseline and `down` below.
TextInkMeasure face(double up, double down, std::vector<int32_t>* asked = nullptr) {
    return [=](int32_t size, int32_t* above, int32_t* below) {
        if (asked != nullptr) {
            asked->push_back(size);
        }
        *above = static_cast<int32_t>(std::ceil(size * up));
        *below = static_cast<int32_t>(std::ceil(size * down));
        return true;
    };
}

} // namespace

TEST(TextCell, TheLargestSizeWhoseInkFitsTheCell) {
    struct Case {
        int32_t cell;
        double up, down;
        int32_t size, baseline;
    };
    const Case cases[] = {
        {20, 0.8, 0.25, 18, 15},  // 15 + 5 rows fill the cell; 19 would take 21
        {16, 0.8, 0.2, 15, 12},   // 13 + 4 rows at 16 do not fit: 15 does (12 + 3), one spare row
        {16, 0.4, 0.0, 32, 15},   // a face small for its size grows, up to twice the cell
    };
    for (const Case& c : cases) {
        int32_t size = 0;
        int32_t baseline = 0;
        ASSERT_TRUE(textSizeToCell(c.cell, face(c.up, c.down), &size, &baseline)) << c.cell;
        const int32_t above = static_cast<int32_t>(std::ceil(size * c.up));
        const int32_t below = static_cast<int32_t>(std::ceil(size * c.down));
        EXPECT_LE(above + below, c.cell) << c.cell << " " << c.up;
        // One size more would not fit (or is past twice the cell).
        const int32_t more = size + 1;
        EXPECT_TRUE(more > c.cell * 2 ||
                    std::ceil(more * c.up) + std::ceil(more * c.down) > c.cell) << size;
        EXPECT_EQ(baseline, above + (c.cell - above - below) / 2);
    }
}

TEST(TextCell, TheFaceIsLeftAtTheChosenSizeAndRefusedSizesAreSkipped) {
    std::vector<int32_t> asked;
    int32_t size = 0;
    int32_t baseline = 0;
    ASSERT_TRUE(textSizeToCell(20, face(0.8, 0.25, &asked), &size, &baseline));
    EXPECT_EQ(asked.back(), size);
    // A face that cannot be used at odd sizes (a kana not two letters wide).
    auto evenOnly = [](int32_t s, int32_t* above, int32_t* below) {
        *above = s * 3 / 4;
        *below = s / 4;
        return s % 2 == 0;
    };
    ASSERT_TRUE(textSizeToCell(21, evenOnly, &size, &baseline));
    EXPECT_EQ(size % 2, 0);
    // No size fits: refused.
    auto huge = [](int32_t, int32_t* above, int32_t* below) {
        *above = 100;
        *below = 0;
        return true;
    };
    EXPECT_FALSE(textSizeToCell(16, huge, &size, &baseline));
}

TEST(TextLineCache, KeepsLinesUntilFullThenBeginsAgain) {
    TextLineCache cache;
    cache.limit = 2;
    EXPECT_EQ(textLineCacheFind(cache, "a"), nullptr);
    TextLine line;
    line.width = 3;
    line.coverage = {1, 2, 3};
    const TextLine* kept = textLineCacheStore(&cache, "a", line);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->width, 3);
    EXPECT_EQ(textLineCacheFind(cache, "a"), kept);
    textLineCacheStore(&cache, "b", line);
    textLineCacheStore(&cache, "c", line); // full: emptied first
    EXPECT_EQ(textLineCacheFind(cache, "a"), nullptr);
    EXPECT_NE(textLineCacheFind(cache, "c"), nullptr);
    EXPECT_EQ(cache.lines.size(), 1u);
}

// Widths are measured once per line; a full cache is emptied and begun again.
TEST(TextWidthCache, MeasuresEachLineOnceUntilFull) {
    TextWidthCache cache;
    cache.limit = 2;
    int32_t measured = 0;
    const auto measure = [&measured](const std::string& key) {
        ++measured;
        return static_cast<int32_t>(key.size()) * 10;
    };
    EXPECT_EQ(textWidthCached(&cache, "ab", measure), 20);
    EXPECT_EQ(textWidthCached(&cache, "ab", measure), 20);
    EXPECT_EQ(measured, 1);
    EXPECT_EQ(textWidthCached(&cache, "abc", measure), 30);
    EXPECT_EQ(textWidthCached(&cache, "a", measure), 10); // full: emptied first
    EXPECT_EQ(cache.widths.size(), 1u);
    EXPECT_EQ(textWidthCached(&cache, "ab", measure), 20);
    EXPECT_EQ(measured, 4);
}

// A rendered line is handed out as the caller's own copy; no line gives an
// empty mask, never a stale one.
TEST(TextMask, FromALineOrNone) {
    TextLine line;
    line.width = 3;
    line.coverage = {1, 2, 3, 4, 5, 6};
    PlatformTextMask mask;
    ASSERT_EQ(textMaskFromTextLine(&line, 2, &mask), 1);
    EXPECT_EQ(mask.width, 3);
    EXPECT_EQ(mask.height, 2);
    ASSERT_NE(mask.coverage, nullptr);
    EXPECT_NE(mask.coverage, line.coverage.data());
    EXPECT_EQ(mask.coverage[5], 6);
    platformTextMaskFree(&mask);
    mask.width = 7;
    EXPECT_EQ(textMaskFromTextLine(nullptr, 2, &mask), 0);
    EXPECT_EQ(mask.width, 0);
    EXPECT_EQ(mask.coverage, nullptr);
    EXPECT_EQ(textMaskFromTextLine(&line, 2, nullptr), 0);
}
