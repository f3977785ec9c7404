// Surfaces: the stored layout, pixel access at the edges, fills, both copies
// with their clipping, and one-line text in its box.

#include "graphics/surface.h"

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SurfaceDeleter {
    void operator()(Surface* s) const { surfaceDestroy(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

// Wraps the result of surfaceCreate as it is, so a refused size arrives here as an empty pointer.
SurfacePtr make(int32_t w, int32_t h) {
    return SurfacePtr(surfaceCreate(w, h));
}

// The stride counts pixels, not bytes, and includes the spare columns: 21 x 25 gives 24 * 25 * 3 =
// 1800. Widening before the multiplication keeps the product out of 32-bit arithmetic.
size_t storeBytes(const Surface* s) {
    return static_cast<size_t>(s->stride) * static_cast<size_t>(s->height) * 3;
}

// A recognisable colour per pixel.
void paintPattern(Surface* s) {
    // Red depends on x, green on y and blue on both. Values are cut to eight bits, yet neighbours
    // still differ, so a copy that is off by one pixel is noticed.
    for (int32_t y = 0; y < s->height; ++y) {
        for (int32_t x = 0; x < s->width; ++x) {
            surfacePutPixel(s, x, y, x * 7 + 1, y * 3 + 2, x + y + 3);
        }
    }
}

// Points outside a surface read as -1, so two outside points would count as equal. Callers have to
// pass coordinates that are inside.
bool samePixel(const Surface* a, int32_t ax, int32_t ay, const Surface* b, int32_t bx, int32_t by) {
    for (int32_t c : {'r', 'g', 'b'}) {
        if (surfaceGetChannel(a, ax, ay, c) != surfaceGetChannel(b, bx, by, c)) {
            return false;
        }
    }
    return true;
}

struct SurfaceTest : ::testing::Test {
    void SetUp() override { headlessReset(); }
};

// Rounding is done in pixels, not bytes: 21 becomes 24, and 315 becomes 316. The width keeps the
// requested value, and a new surface has no font and a text height of 0.
TEST_F(SurfaceTest, StrideRoundsWidthUpToFourPixels) {
    struct Case {
        int32_t width, stride;
    } cases[] = {{1, 4}, {3, 4}, {4, 4}, {21, 24}, {120, 120}, {315, 316}, {380, 380}, {640, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SurfacePtr s = make(c.width, 5);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->stride, c.stride);
        EXPECT_EQ(s->width, c.width);
        EXPECT_EQ(s->height, 5);
        EXPECT_EQ(s->textHeight, 0);
        EXPECT_EQ(s->font, nullptr);
    }
}

TEST_F(SurfaceTest, NewSurfaceIsBlackSpareColumnsIncluded) {
    SurfacePtr s = make(21, 25);
    ASSERT_NE(s, nullptr);
    // The buffer is sized from the stride, so the comparison reaches the columns past the width,
    // which surfaceGetChannel cannot read.
    std::vector<uint8_t> zeros(storeBytes(s.get()), 0);
    EXPECT_EQ(std::memcmp(s->pixels, zeros.data(), zeros.size()), 0);
}

TEST_F(SurfaceTest, ImpossibleSizesGiveNull) {
    EXPECT_EQ(surfaceCreate(0, 10), nullptr);
    EXPECT_EQ(surfaceCreate(10, 0), nullptr);
    EXPECT_EQ(surfaceCreate(-5, 10), nullptr);
    // Rounding INT32_MAX up to a multiple of four already leaves the range of int32_t, so such a
    // size must be refused before any 32-bit arithmetic on it.
    EXPECT_EQ(surfaceCreate(INT32_MAX, INT32_MAX), nullptr);
}

TEST_F(SurfaceTest, RowsAreStoredBottomUpBlueGreenRed) {
    SurfacePtr s = make(21, 25);
    ASSERT_EQ(storeBytes(s.get()), 1800u);
    ASSERT_EQ(surfacePutPixel(s.get(), 0, 0, 1, 2, 3), 1);
    // A stored row takes 24 * 3 = 72 bytes. Picture row 0 is the last of 25 stored rows, so it
    // starts at 24 * 72 = 1728, with blue first.
    EXPECT_EQ(s->pixels[1728], 3);
    EXPECT_EQ(s->pixels[1729], 2);
    EXPECT_EQ(s->pixels[1730], 1);
    ASSERT_EQ(surfacePutPixel(s.get(), 20, 24, 4, 5, 6), 1);
    // Picture row 24 is stored first, so column 20 sits at 20 * 3 = 60.
    EXPECT_EQ(s->pixels[60], 6);
    EXPECT_EQ(s->pixels[61], 5);
    EXPECT_EQ(s->pixels[62], 4);
    EXPECT_EQ(surfaceGetChannel(s.get(), 20, 24, 'b'), 6);
    EXPECT_EQ(surfaceGetChannel(s.get(), 20, 24, 'g'), 5);
    EXPECT_EQ(surfaceGetChannel(s.get(), 20, 24, 'r'), 4);
}

// The limit is the width, not the stride: columns 21 to 23 exist in memory but are refused. A
// refused write gives 0 and a refused read -1.
TEST_F(SurfaceTest, ThePixelsBeyondWidthAndHeightAreOutside) {
    SurfacePtr s = make(21, 25);
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {{0, 0, true},   {20, 24, true},  {20, 0, true},     {21, 0, false},       {23, 3, false},
                 {0, 25, false}, {-1, 0, false},  {0, -1, false},    {INT32_MAX, 0, false}, {0, INT32_MIN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(surfacePutPixel(s.get(), c.x, c.y, 9, 9, 9), c.inside ? 1 : 0);
        EXPECT_EQ(surfaceGetChannel(s.get(), c.x, c.y, 'r'), c.inside ? 9 : -1);
    }
    // The spare columns stay untouched.
    for (int32_t y = 0; y < 25; ++y) {
        // Reads the memory directly, as the access functions reject these columns. The rows come
        // in stored order, which makes no difference because they are all checked.
        const uint8_t* row = s->pixels + static_cast<size_t>(y) * 24 * 3;
        for (int32_t b = 21 * 3; b < 24 * 3; ++b) {
            EXPECT_EQ(row[b], 0);
        }
    }
}

TEST_F(SurfaceTest, OnlyLowerCaseChannelLettersAreRead) {
    SurfacePtr s = make(4, 4);
    surfacePutPixel(s.get(), 1, 1, 10, 20, 30);
    EXPECT_EQ(surfaceGetChannel(s.get(), 1, 1, 'r'), 10);
    EXPECT_EQ(surfaceGetChannel(s.get(), 1, 1, 'g'), 20);
    EXPECT_EQ(surfaceGetChannel(s.get(), 1, 1, 'b'), 30);
    // The last value, 'r' + 256, would pass for 'r' if the letter were narrowed to one byte before
    // the comparison.
    for (int32_t letter : {int32_t{'R'}, int32_t{'G'}, int32_t{'B'}, int32_t{'x'}, 0, -1, int32_t{'r'} + 256}) {
        EXPECT_EQ(surfaceGetChannel(s.get(), 1, 1, letter), -1) << letter;
    }
}

TEST_F(SurfaceTest, ColoursKeepTheirLowEightBits) {
    SurfacePtr s = make(4, 4);
    EXPECT_EQ(surfacePutPixel(s.get(), 0, 3, 300, -1, 256), 1);
    const uint8_t* p = s->pixels; // row 3 is the first stored row
    // In stored order blue comes first: 256 keeps 0, -1 keeps 255, and 300 keeps 300 - 256 = 44.
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 44);
    // The fill cuts its colours the same way: -2 becomes 254, 511 becomes 255 and 1024 becomes 0.
    EXPECT_EQ(surfaceFillRect(s.get(), 1, 3, 1, 1, -2, 511, 1024), 1);
    EXPECT_EQ(surfaceGetChannel(s.get(), 1, 3, 'r'), 254);
    EXPECT_EQ(surfaceGetChannel(s.get(), 1, 3, 'g'), 255);
    EXPECT_EQ(surfaceGetChannel(s.get(), 1, 3, 'b'), 0);
}

TEST_F(SurfaceTest, ClearBlackensTheWholeStore) {
    SurfacePtr s = make(315, 260);
    ASSERT_EQ(storeBytes(s.get()), 246480u);
    // Dirties the spare column as well: the stride is 316, so the store is 316 * 260 * 3 = 246480
    // bytes.
    std::memset(s->pixels, 0xAB, storeBytes(s.get()));
    surfaceClear(s.get());
    std::vector<uint8_t> zeros(246480, 0);
    EXPECT_EQ(std::memcmp(s->pixels, zeros.data(), zeros.size()), 0);
}

TEST_F(SurfaceTest, FillRectClipsAtTheFarEdgesAndRejectsOutsideCorners) {
    struct Case {
        int32_t x, y, w, h;
        // The result depends on the corner alone: a corner outside gives 0, while an empty or
        // negative size at a valid corner gives 1 and fills nothing. A negative corner is
        // rejected, not clipped.
        int result;
        int32_t left, top, right, bottom; // expected filled area, exclusive end
    } cases[] = {
        {16, 443, 4, 21, 1, 16, 443, 20, 464},   // exactly 84 pixels
        {639, 0, 5, 1, 1, 639, 0, 640, 1},       // the last column only
        {0, 470, 3, 50, 1, 0, 470, 3, 480},      // cut at the bottom
        {-1, 0, 10, 10, 0, 0, 0, 0, 0},
        {0, -1, 10, 10, 0, 0, 0, 0, 0},
        {640, 0, 1, 1, 0, 0, 0, 0, 0},
        {0, 480, 1, 1, 0, 0, 0, 0, 0},
        {5, 5, 0, 4, 1, 0, 0, 0, 0},
        {5, 5, 4, -3, 1, 0, 0, 0, 0},
        {600, 400, INT32_MAX, INT32_MAX, 1, 600, 400, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        SurfacePtr s = make(640, 480);
        // The last case would overflow if x + w were computed in 32 bits. It must fill 40 x 80
        // pixels, from (600, 400) to the far corner.
        EXPECT_EQ(surfaceFillRect(s.get(), c.x, c.y, c.w, c.h, 1, 2, 3), c.result);
        int64_t filled = 0;
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                const bool want = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                const bool got = surfaceGetChannel(s.get(), x, y, 'r') == 1;
                filled += got;
                // Stops the whole test at the first wrong pixel rather than reporting up to 307200
                // of them.
                if (want != got) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                    return;
                }
            }
        }
        EXPECT_EQ(filled, int64_t(c.right - c.left) * (c.bottom - c.top));
    }
}

TEST_F(SurfaceTest, CopyPlacesTheRectangle) {
    SurfacePtr src = make(50, 40);
    SurfacePtr dst = make(640, 480);
    paintPattern(src.get());
    surfaceCopy(dst.get(), src.get(), 100, 200, 5, 6, 20, 10);
    // Looks five pixels past the rectangle on each side, so a copy that is too large or misplaced
    // is caught.
    for (int32_t y = 195; y < 215; ++y) {
        for (int32_t x = 95; x < 125; ++x) {
            const bool inRect = x >= 100 && x < 120 && y >= 200 && y < 210;
            if (inRect) {
                // The source starts at (5, 6) and the target at (100, 200), so x - 100 + 5 = x -
                // 95 and y - 200 + 6 = y - 194.
                ASSERT_TRUE(samePixel(dst.get(), x, y, src.get(), x - 95, y - 194)) << x << "," << y;
            } else {
                ASSERT_EQ(surfaceGetChannel(dst.get(), x, y, 'r'), 0) << x << "," << y;
            }
        }
    }
}

TEST_F(SurfaceTest, CopyClipsToBothStoresAndMayReachTheSpareColumns) {
    // 21 wide: stride 24, so a copy may write columns 21..23 of the store.
    SurfacePtr dst = make(21, 10);
    SurfacePtr src = make(40, 40);
    surfaceFillRect(src.get(), 0, 0, 40, 40, 200, 100, 50);
    surfaceCopy(dst.get(), src.get(), 10, 2, 0, 0, 1000, 1000);
    for (int32_t y = 0; y < 10; ++y) {
        // Goes to the memory because columns 21 to 23 cannot be read through surfaceGetChannel; 9
        // - y turns the picture row into the stored one.
        const uint8_t* row = dst->pixels + static_cast<size_t>(9 - y) * 24 * 3;
        for (int32_t x = 0; x < 24; ++x) {
            const bool want = x >= 10 && y >= 2;
            EXPECT_EQ(row[x * 3 + 2], want ? 200 : 0) << x << "," << y;
        }
    }
    // Negative positions on either side cut the rectangle, never wrap.
    SurfacePtr d2 = make(8, 8);
    SurfacePtr s2 = make(8, 8);
    paintPattern(s2.get());
    // Two columns and three rows are cut from the rectangle's start, and the source start moves
    // along with them: (2, 3) lands on (0, 0). What remains is 6 x 5 pixels, ending at (5, 4).
    surfaceCopy(d2.get(), s2.get(), -2, -3, 0, 0, 8, 8);
    EXPECT_TRUE(samePixel(d2.get(), 0, 0, s2.get(), 2, 3));
    EXPECT_TRUE(samePixel(d2.get(), 5, 4, s2.get(), 7, 7));
    // Green in the pattern is y * 3 + 2 and so at least 2 here; a 0 means the pixel was not
    // written.
    EXPECT_EQ(surfaceGetChannel(d2.get(), 6, 0, 'g'), 0);
    EXPECT_EQ(surfaceGetChannel(d2.get(), 0, 5, 'g'), 0);
    surfaceClear(d2.get());
    // A negative source start shifts the target instead: the first pixel that exists, (0, 0),
    // belongs at (2, 2), and (1, 1) stays black.
    surfaceCopy(d2.get(), s2.get(), 1, 1, -1, -1, 8, 8);
    EXPECT_EQ(surfaceGetChannel(d2.get(), 1, 1, 'g'), 0);
    EXPECT_TRUE(samePixel(d2.get(), 2, 2, s2.get(), 0, 0));
    // Far outside, or empty: nothing happens.
    surfaceClear(d2.get());
    // Position plus size exceeds int32_t here and must not wrap round into the surface. In the
    // next call INT32_MIN + INT32_MAX = -1, so the rectangle ends before the source begins.
    surfaceCopy(d2.get(), s2.get(), INT32_MAX, 0, 0, 0, 8, 8);
    surfaceCopy(d2.get(), s2.get(), 0, 0, INT32_MIN, 0, INT32_MAX, 8);
    surfaceCopy(d2.get(), s2.get(), 0, 0, 0, 0, -5, 8);
    std::vector<uint8_t> zeros(storeBytes(d2.get()), 0);
    EXPECT_EQ(std::memcmp(d2->pixels, zeros.data(), zeros.size()), 0);
}

TEST_F(SurfaceTest, CopyWithinOneSurfaceOverlapping) {
    SurfacePtr s = make(16, 16);
    SurfacePtr ref = make(16, 16);
    paintPattern(s.get());
    paintPattern(ref.get());
    // Source and target areas overlap, so a copy in the wrong order would read pixels it has
    // already overwritten. The untouched twin `ref` supplies the expected values, and the opposite
    // move below needs the opposite order.
    surfaceCopy(s.get(), s.get(), 2, 3, 0, 0, 10, 10); // moves down and right
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            ASSERT_TRUE(samePixel(s.get(), x + 2, y + 3, ref.get(), x, y)) << x << "," << y;
        }
    }
    // Restores the pattern that the first move overwrote.
    paintPattern(s.get());
    surfaceCopy(s.get(), s.get(), 0, 0, 3, 2, 10, 10); // moves up and left
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            ASSERT_TRUE(samePixel(s.get(), x, y, ref.get(), x + 3, y + 2)) << x << "," << y;
        }
    }
}

TEST_F(SurfaceTest, KeyedCopyOfAWholeIconLeavesOutTheTopLeftColour) {
    SurfacePtr icon = make(21, 25);
    surfaceFillRect(icon.get(), 0, 0, 21, 25, 255, 0, 255); // key colour everywhere
    // Pixels that differ from the key, the last column and row included, and
    // ones that differ in just one byte.
    const struct {
        // The first three marks sit on the far column and row, to catch a copy that stops one
        // pixel early. The others are one step from the key in a single channel and must still be
        // copied.
        int32_t x, y, r, g, b;
    } marks[] = {{20, 0, 1, 2, 3}, {0, 24, 4, 5, 6}, {20, 24, 7, 8, 9}, {10, 10, 254, 0, 255}, {11, 10, 255, 1, 255},
                 {12, 10, 255, 0, 254}};
    for (const auto& m : marks) {
        surfacePutPixel(icon.get(), m.x, m.y, m.r, m.g, m.b);
    }
    // At 630 only icon columns 0 to 9 fit on the 640-pixel screen, so of the six marks just the
    // one at (0, 24) remains.
    for (int32_t dx : {0, 630}) {
        SCOPED_TRACE(dx);
        SurfacePtr screen = make(640, 480);
        surfaceFillRect(screen.get(), 0, 0, 640, 480, 50, 60, 70);
        surfaceCopyKeyed(screen.get(), icon.get(), dx, 100, 0, 0, 21, 25);
        int32_t written = 0;
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                // Neither the marks nor the key have red 50, so this counts every written pixel, a
                // wrongly copied key pixel included.
                if (surfaceGetChannel(screen.get(), x, y, 'r') != 50) {
                    ++written;
                }
            }
        }
        int32_t expected = 0;
        for (const auto& m : marks) {
            if (dx + m.x < 640) {
                ++expected;
                EXPECT_EQ(surfaceGetChannel(screen.get(), dx + m.x, 100 + m.y, 'r'), m.r);
                EXPECT_EQ(surfaceGetChannel(screen.get(), dx + m.x, 100 + m.y, 'g'), m.g);
                EXPECT_EQ(surfaceGetChannel(screen.get(), dx + m.x, 100 + m.y, 'b'), m.b);
            }
        }
        EXPECT_EQ(written, expected);
    }
}

TEST_F(SurfaceTest, KeyedCopyClipsAndIgnoresOutsideCorners) {
    SurfacePtr src = make(21, 25);
    surfaceFillRect(src.get(), 0, 0, 21, 25, 9, 9, 9);
    surfacePutPixel(src.get(), 0, 0, 0, 0, 0); // key: black
    SurfacePtr dst = make(640, 480);
    const struct {
        // Unlike surfaceCopy, which cuts a negative start, the keyed copy does nothing when either
        // corner lies outside its surface.
        int32_t dx, dy, sx, sy;
    } nothing[] = {{640, 0, 0, 0}, {0, 480, 0, 0}, {0, 0, 21, 0}, {0, 0, 0, 25}, {-1, 0, 0, 0}, {0, -1, 0, 0},
                   {0, 0, -1, 0}, {0, 0, 0, -1}};
    for (const auto& c : nothing) {
        surfaceCopyKeyed(dst.get(), src.get(), c.dx, c.dy, c.sx, c.sy, 21, 25);
    }
    std::vector<uint8_t> zeros(storeBytes(dst.get()), 0);
    EXPECT_EQ(std::memcmp(dst->pixels, zeros.data(), zeros.size()), 0);
    // The key is the source rectangle's own top-left pixel.
    surfaceCopyKeyed(dst.get(), src.get(), 0, 470, 5, 5, 100, 100);
    // The pixel at (5, 5) has the same colour 9 as the rest of the rectangle, so everything
    // matches the key and nothing is copied.
    EXPECT_EQ(surfaceGetChannel(dst.get(), 0, 470, 'r'), 0);
    EXPECT_EQ(surfaceGetChannel(dst.get(), 1, 470, 'r'), 0);
    // Giving that corner a colour of its own changes the key, and the surrounding pixels are now
    // drawn.
    surfacePutPixel(src.get(), 5, 5, 1, 1, 1);
    surfaceCopyKeyed(dst.get(), src.get(), 0, 470, 5, 5, 100, 100);
    EXPECT_EQ(surfaceGetChannel(dst.get(), 0, 470, 'r'), 0);
    EXPECT_EQ(surfaceGetChannel(dst.get(), 1, 470, 'r'), 9);
    // Source columns 5 to 20 make 16 columns, so the last lands on 15, and rows end at the
    // screen's bottom, 479. Column 16 stays black because the source's spare columns are not
    // copied.
    EXPECT_EQ(surfaceGetChannel(dst.get(), 15, 479, 'r'), 9);
    EXPECT_EQ(surfaceGetChannel(dst.get(), 16, 470, 'r'), 0);
}

TEST_F(SurfaceTest, BlitPresentsTheWholeSurface) {
    SurfacePtr s = make(21, 25);
    paintPattern(s.get());
    surfaceBlitToDc(s.get(), 0, 0);
    const HeadlessFrame& frame = headlessLastFrame();
    // The frame has the surface's width of 21, not its stride of 24, so the spare columns must not
    // be presented.
    ASSERT_EQ(frame.width, 21);
    ASSERT_EQ(frame.height, 25);
    for (int32_t y = 0; y < 25; ++y) {
        for (int32_t x = 0; x < 21; ++x) {
            ASSERT_EQ(frame.red(x, y), surfaceGetChannel(s.get(), x, y, 'r'));
            ASSERT_EQ(frame.green(x, y), surfaceGetChannel(s.get(), x, y, 'g'));
            ASSERT_EQ(frame.blue(x, y), surfaceGetChannel(s.get(), x, y, 'b'));
        }
    }
}

// ---------------------------------------------------------------- text

struct Box {
    // Starting values that the first ink pixel replaces on every side. With no ink they stay as
    // they are, so check count before trusting the edges. Right and bottom are exclusive.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int64_t count = 0;
};

// The pixels that differ from the background colour (0, 0, 0).
Box inkBox(const Surface* s) {
    Box box;
    for (int32_t y = 0; y < s->height; ++y) {
        for (int32_t x = 0; x < s->width; ++x) {
            if (surfaceGetChannel(s, x, y, 'r') || surfaceGetChannel(s, x, y, 'g') || surfaceGetChannel(s, x, y, 'b')) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
                ++box.count;
            }
        }
    }
    return box;
}

bool sameStore(const Surface* a, const Surface* b) {
    // Equal stride and height make both stores the same size, which the memcmp after them relies
    // on.
    return a->stride == b->stride && a->height == b->height &&
           std::memcmp(a->pixels, b->pixels, storeBytes(a)) == 0;
}

// A font starts with black text, which inkBox could not tell from the background, so the colour is
// set to white after the font.
SurfacePtr textSurface(int32_t w, int32_t h, int32_t height = 20) {
    SurfacePtr s = make(w, h);
    surfaceSetFont(s.get(), height);
    surfaceSetTextColor(s.get(), 255, 255, 255);
    return s;
}

// "あいうえおかきくけこ" in Shift-JIS.
constexpr char KANA[] = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1";

TEST_F(SurfaceTest, SetFontKeepsTheHeightAndStartsBlack) {
    SurfacePtr s = make(100, 40);
    surfaceSetFont(s.get(), 16);
    ASSERT_NE(s->font, nullptr);
    EXPECT_EQ(s->textHeight, 16);
    EXPECT_EQ(s->textRed, 0);
    EXPECT_EQ(s->textGreen, 0);
    EXPECT_EQ(s->textBlue, 0);
    surfaceSetTextColor(s.get(), 300, -1, 2);
    // Text colours keep their low eight bits, as pixel colours do: 300 becomes 44 and -1 becomes
    // 255.
    EXPECT_EQ(s->textRed, 44);
    EXPECT_EQ(s->textGreen, 255);
    EXPECT_EQ(s->textBlue, 2);
    surfaceSetFont(s.get(), 20); // replaces the first font
    EXPECT_EQ(s->textHeight, 20);
    surfaceReleaseFont(s.get());
    EXPECT_EQ(s->font, nullptr);
    surfaceReleaseFont(s.get()); // nothing to release
}

TEST_F(SurfaceTest, TextWithoutAFontDrawsNothing) {
    SurfacePtr s = make(100, 40);
    // No font has been set on this surface, so the call must return without drawing.
    surfaceDrawText(s.get(), "abc", 0, 0, -1);
    EXPECT_EQ(inkBox(s.get()).count, 0);
}

TEST_F(SurfaceTest, TextBoxRunsFromXToTheWidthWhenWIsNegative) {
    SurfacePtr s = textSurface(640, 60);
    ASSERT_NE(s->font, nullptr);
    surfaceDrawText(s.get(), "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 19, 10, -1);
    Box box = inkBox(s.get());
    ASSERT_GT(box.count, 0);
    EXPECT_GE(box.left, 19);
    // Allows up to three pixels between the box's edge and the first ink, since a glyph need not
    // start exactly at its origin.
    EXPECT_LE(box.left, 22);
    EXPECT_GE(box.top, 10);
    // A text height of 20 starting at y = 10 ends at 30.
    EXPECT_LE(box.bottom, 30);
    // One long word fills the line up to the surface's edge.
    EXPECT_GE(box.right, 600);
}

TEST_F(SurfaceTest, TextIsClippedToItsBoxAndTheSurface) {
    SurfacePtr s = textSurface(200, 60);
    // The box runs from x = 30 to 80 and from y = 5 to 25; the word is far wider, so its end must
    // be cut at 80.
    surfaceDrawText(s.get(), "WWWWWWWWWWWWWWWWWWWW", 30, 5, 50);
    Box box = inkBox(s.get());
    ASSERT_GT(box.count, 0);
    EXPECT_GE(box.left, 30);
    EXPECT_LE(box.right, 80);
    EXPECT_GE(box.top, 5);
    EXPECT_LE(box.bottom, 25);
    // Partly off the surface on every side: no write outside (sanitizers
    // watch the store), something inside.
    SurfacePtr t = textSurface(30, 12);
    surfaceDrawText(t.get(), KANA, -7, -6, -1);
    EXPECT_GT(inkBox(t.get()).count, 0);
    surfaceDrawText(t.get(), KANA, 25, 8, 1000);
    // Here x + w exceeds int32_t, and the next call starts at the lowest possible position. They
    // pass by returning without a stray write, so no pixels are compared.
    surfaceDrawText(t.get(), KANA, INT32_MAX, 0, INT32_MAX);
    surfaceDrawText(t.get(), KANA, INT32_MIN, INT32_MIN, -1);
    surfaceDrawText(t.get(), "", 0, 0, -1);
}

TEST_F(SurfaceTest, TextWiderThanTheBoxShowsItsFirstLineOnly) {
    // After a space: only the first word shows, exactly as if drawn alone.
    SurfacePtr a = textSurface(300, 30);
    SurfacePtr b = textSurface(300, 30);
    surfaceDrawText(a.get(), "abc defghijklmnopqrstu", 0, 0, 100);
    // Same box and start, so the two stores must match byte for byte; any trace of the second word
    // would break the equality.
    surfaceDrawText(b.get(), "abc ", 0, 0, 100);
    EXPECT_GT(inkBox(a.get()).count, 0);
    EXPECT_TRUE(sameStore(a.get(), b.get()));

    // Between two-byte characters: as many kana as fit.
    SurfacePtr c = textSurface(300, 30);
    surfaceDrawText(c.get(), KANA, 0, 0, 50);
    // Measures one character, two bytes, with the surface's own font, because the width depends on
    // the font in use. The division below assumes that the kana share this width.
    const int32_t kanaWidth = platformTextWidth(c->font, KANA, 2);
    ASSERT_GT(kanaWidth, 0);
    // With kana 20 pixels wide, 50 / 20 = 2 would fit, which makes 4 bytes of text. Cutting at a
    // multiple of two never splits a character.
    const int32_t fit = 50 / kanaWidth;
    SurfacePtr d = textSurface(300, 30);
    surfaceDrawText(d.get(), std::string(KANA, static_cast<size_t>(fit) * 2).c_str(), 0, 0, 50);
    EXPECT_TRUE(sameStore(c.get(), d.get()));
    EXPECT_LE(inkBox(c.get()).right, 50);

    // A line break ends the first line too.
    SurfacePtr e = textSurface(300, 30);
    SurfacePtr f = textSurface(300, 30);
    surfaceDrawText(e.get(), "ab\ncd", 0, 0, -1);
    surfaceDrawText(f.get(), "ab", 0, 0, -1);
    EXPECT_TRUE(sameStore(e.get(), f.get()));
}

TEST_F(SurfaceTest, AmpersandPrintsAsItself) {
    SurfacePtr a = textSurface(200, 30);
    SurfacePtr b = textSurface(200, 30);
    surfaceDrawText(a.get(), "&a", 0, 0, -1);
    surfaceDrawText(b.get(), "a", 0, 0, -1);
    // If the ampersand were taken as a shortcut-key prefix and swallowed, both texts would end at
    // the same column.
    EXPECT_GT(inkBox(a.get()).right, inkBox(b.get()).right);
}

TEST_F(SurfaceTest, TextBlendsInTheTextColour) {
    SurfacePtr s = make(200, 30);
    // Blue ground and red text share no channel, so red shows how much of the text colour a pixel
    // took and blue how much of the ground is left.
    surfaceFillRect(s.get(), 0, 0, 200, 30, 0, 0, 255);
    surfaceSetFont(s.get(), 20);
    surfaceSetTextColor(s.get(), 255, 0, 0);
    surfaceDrawText(s.get(), "MMMM", 0, 0, -1);
    int32_t full = 0;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const int32_t r = surfaceGetChannel(s.get(), x, y, 'r');
            const int32_t b = surfaceGetChannel(s.get(), x, y, 'b');
            // At half coverage a pixel has about 128 red and 127 blue, so the sum stays at 255,
            // give or take 1 for rounding. Green is in neither colour and must remain 0.
            ASSERT_EQ(surfaceGetChannel(s.get(), x, y, 'g'), 0);
            // Every pixel lies between the background and the text colour.
            ASSERT_NEAR(r + b, 255, 1) << x << "," << y;
            full += r == 255;
        }
    }
    // Some pixels must reach the full text colour; faint edges alone would satisfy the blending
    // check above.
    EXPECT_GT(full, 20);
}

} // namespace
