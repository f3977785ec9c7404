// The wipe: which rows each band step carries, the region of two surfaces of
// different sizes, the 22 ticks of a whole wipe with its timer, and presenting.

#include "graphics/screen.h"

#include "graphics/surface.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

struct SurfaceDeleter {
    void operator()(Surface* s) const { surfaceDestroy(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

// The wipe's state lives outside the fixture. Resetting it on both sides keeps a wipe that a test
// left running from reaching the next one.
struct WipeTest : ::testing::Test {
    void SetUp() override {
        headlessReset();
        wipeReset();
    }
    void TearDown() override { wipeReset(); }
};

SurfacePtr filled(int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
    SurfacePtr s(surfaceCreate(w, h));
    surfaceFillRect(s.get(), 0, 0, w, h, r, g, b);
    return s;
}

// Rows of the target that now hold the source's colour, with a check that
// each such row was carried whole across the region and nowhere else.
std::set<int32_t> carriedRows(const Surface* target, int32_t regionWidth) {
    // Red 200 is the mark of a carried pixel, so sources are filled with it and a target must not
    // contain it beforehand. Column 0 decides whether a row counts as carried, and the other
    // columns must agree.
    std::set<int32_t> rows;
    for (int32_t y = 0; y < target->height; ++y) {
        const bool carried = surfaceGetChannel(target, 0, y, 'r') == 200;
        for (int32_t x = 0; x < target->width; ++x) {
            const bool want = carried && x < regionWidth;
            EXPECT_EQ(surfaceGetChannel(target, x, y, 'r') == 200, want) << x << "," << y;
            // Leaves at the first mismatch to avoid a flood of messages; the incomplete set
            // usually fails the caller's comparison too.
            if ((surfaceGetChannel(target, x, y, 'r') == 200) != want) {
                return rows;
            }
        }
        if (carried) {
            rows.insert(y);
        }
    }
    return rows;
}

// Both ends are included, as in the row numbers of the tables below.
std::set<int32_t> range(int32_t first, int32_t last) {
    std::set<int32_t> rows;
    for (int32_t y = first; y <= last; ++y) {
        rows.insert(y);
    }
    return rows;
}

std::set<int32_t> unite(std::set<int32_t> a, const std::set<int32_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A band is (480 / 21) / 2 + 1 = 12 rows high. In the listed steps the downward band starts at
// step * 480 / 21, rounded down: 0, 22, 228 and 457. The other band climbs from the bottom.
TEST_F(WipeTest, EachStepCarriesItsTwoBands) {
    struct Case {
        int32_t step;
        std::set<int32_t> rows;
    } cases[] = {
        {0, unite(range(0, 11), range(469, 479))}, // row 480 lies below the region
        {1, unite(range(22, 33), range(446, 457))},
        {10, unite(range(228, 239), range(240, 251))},
        {20, unite(range(457, 468), range(12, 23))},
    };
    SurfacePtr source = filled(640, 480, 200, 100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        SurfacePtr target(surfaceCreate(640, 480));
        wipeStart(source.get(), target.get());
        for (int32_t k = 0; k < c.step; ++k) {
            ASSERT_EQ(wipeStep(), 1);
        }
        // The earlier steps have already filled rows of the target. Clearing it leaves just the
        // rows of the step under test.
        surfaceClear(target.get());
        ASSERT_EQ(wipeStep(), 1);
        EXPECT_EQ(carriedRows(target.get(), 640), c.rows);
        // Ends the wipe before this round's target is destroyed.
        wipeReset();
    }
}

TEST_F(WipeTest, TheRegionIsTheSmallerOfTheTwoSurfaces) {
    SurfacePtr source = filled(315, 260, 200, 100, 50);
    SurfacePtr target(surfaceCreate(640, 480));
    wipeStart(source.get(), target.get());
    // Bands of (260 / 21) / 2 + 1 = 7 rows.
    ASSERT_EQ(wipeStep(), 1);
    // The lower band would cover rows 254 to 260, but row 260 is outside the region, which leaves
    // six rows.
    EXPECT_EQ(carriedRows(target.get(), 315), unite(range(0, 6), range(254, 259)));
    for (int32_t k = 1; k <= 20; ++k) {
        ASSERT_EQ(wipeStep(), 1);
    }
    // After the last band step every row of the region has been carried.
    EXPECT_EQ(carriedRows(target.get(), 315), range(0, 259));
    EXPECT_EQ(wipeStep(), 0);
    EXPECT_EQ(carriedRows(target.get(), 315), range(0, 259));
    // The larger source: only the target's size is carried.
    SurfacePtr big = filled(640, 480, 200, 100, 50);
    SurfacePtr small(surfaceCreate(315, 260));
    wipeStart(big.get(), small.get());
    // Finishing at once runs the remaining band steps, so the whole target is covered without a
    // single wipeStep. The result 1 says that a wipe was running.
    EXPECT_EQ(wipeFinish(), 1);
    EXPECT_EQ(carriedRows(small.get(), 315), range(0, 259));
}

TEST_F(WipeTest, AWholeWipeTakesTwentyTwoTicks) {
    SurfacePtr source(surfaceCreate(640, 480));
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            // Columns, rows and their mix each feed a channel, cut to eight bits, so a row copied
            // to the wrong place shows up in the final comparison.
            surfacePutPixel(source.get(), x, y, x, y, x ^ y);
        }
    }
    SurfacePtr target = filled(640, 480, 1, 2, 3);
    wipeStart(source.get(), target.get());
    EXPECT_EQ(wipeActive(), 1);
    EXPECT_TRUE(headlessTimerRunning(WIPE_TIMER_ID));
    EXPECT_EQ(headlessTimerPeriod(WIPE_TIMER_ID), 50u);
    // The 21 band steps leave the wipe active, even after the last one has drawn. It takes the
    // 22nd tick to return 0, end the wipe and stop the timer.
    for (int32_t tick = 1; tick <= 21; ++tick) {
        EXPECT_EQ(wipeStep(), 1) << tick;
        EXPECT_EQ(wipeActive(), 1);
    }
    EXPECT_EQ(wipeStep(), 0);
    EXPECT_EQ(wipeActive(), 0);
    EXPECT_FALSE(headlessTimerRunning(WIPE_TIMER_ID));
    // Width 640 is already a multiple of four, so the store has no spare columns and this size
    // covers it completely.
    EXPECT_EQ(std::memcmp(source->pixels, target->pixels, 640 * 480 * 3), 0);
    // Idle again: nothing more happens.
    EXPECT_EQ(wipeStep(), 0);
    EXPECT_EQ(wipeFinish(), 0);
}

TEST_F(WipeTest, NoWipeRunningDrawsNothing) {
    EXPECT_EQ(wipeActive(), 0);
    EXPECT_EQ(wipeStep(), 0);
    EXPECT_EQ(wipeFinish(), 0);
    EXPECT_FALSE(headlessTimerRunning(WIPE_TIMER_ID));
}

TEST_F(WipeTest, StartingAgainRestartsWithTheNewSurfaces) {
    SurfacePtr first = filled(640, 480, 10, 10, 10);
    SurfacePtr second = filled(640, 480, 200, 100, 50);
    SurfacePtr target(surfaceCreate(640, 480));
    wipeStart(first.get(), target.get());
    for (int32_t k = 0; k < 5; ++k) {
        wipeStep();
    }
    // Replaces a wipe that is five steps in, without finishing or resetting it first.
    wipeStart(second.get(), target.get());
    // Removes what the first wipe drew, so the rows found next come from the new source at step 0.
    surfaceClear(target.get());
    ASSERT_EQ(wipeStep(), 1); // step 0 again
    EXPECT_EQ(carriedRows(target.get(), 640), unite(range(0, 11), range(469, 479)));
    EXPECT_EQ(wipeFinish(), 1);
    EXPECT_EQ(carriedRows(target.get(), 640), range(0, 479));
    EXPECT_FALSE(headlessTimerRunning(WIPE_TIMER_ID));
}

TEST_F(WipeTest, MissingSurfacesCarryNothing) {
    SurfacePtr target = filled(20, 20, 1, 1, 1);
    // A null source still starts a wipe that counts its 21 steps and then ends; the target keeps
    // its colour.
    wipeStart(nullptr, target.get());
    for (int32_t k = 0; k < 21; ++k) {
        EXPECT_EQ(wipeStep(), 1);
    }
    EXPECT_EQ(wipeStep(), 0);
    EXPECT_EQ(surfaceGetChannel(target.get(), 5, 5, 'r'), 1);
}

// (5 / 21) / 2 + 1 = 1, so the added one keeps a band from being empty. Twenty-one steps over five
// rows visit some rows repeatedly, yet must not miss any.
TEST_F(WipeTest, TinyRegionsHaveOneRowBands) {
    SurfacePtr source = filled(3, 5, 200, 100, 50);
    SurfacePtr target(surfaceCreate(3, 5));
    wipeStart(source.get(), target.get());
    for (int32_t k = 0; k <= 20; ++k) {
        ASSERT_EQ(wipeStep(), 1);
    }
    EXPECT_EQ(carriedRows(target.get(), 3), range(0, 4));
    EXPECT_EQ(wipeStep(), 0);
}

TEST_F(WipeTest, PresentRepaintsNow) {
    // Compares with a count taken just before, so earlier paint requests do not matter.
    const int64_t before = headlessPaintRequests();
    screenPresent();
    EXPECT_EQ(headlessPaintRequests(), before + 1);
}

} // namespace
