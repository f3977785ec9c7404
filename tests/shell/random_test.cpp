// The game's random generator: the classic 15-bit sequence, seeding from the
// calendar clock, and scaling to a range.

#include "shell/random.h"

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Advances the one shared generator n times, so each call carries on where the last draw stopped.
// Tests seed first to get a known sequence.
std::vector<int32_t> draw(int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(randomNext());
    }
    return out;
}

TEST(Random, SequenceFromSeedOne) {
    randomSeed(1);
    EXPECT_EQ(draw(10), (std::vector<int32_t>{16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}));
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    randomSeed(987654321u);
    const std::vector<int32_t> first = draw(50);
    randomSeed(987654321u);
    EXPECT_EQ(draw(50), first);
    // A neighbouring seed must give a different run. The two runs are compared as wholes, so
    // single values may still coincide.
    randomSeed(987654322u);
    EXPECT_NE(draw(50), first);
}

TEST(Random, ValuesStayWithinFifteenBits) {
    randomSeed(0xFFFFFFFFu); // the state wraps modulo 2^32
    for (int32_t value : draw(10000)) {
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

TEST(Random, SeedFromTheCalendarClock) {
    // Resetting before and after keeps the calendar time set here from reaching other tests.
    headlessReset();
    // Only the low 32 bits of the seconds seed the sequence.
    headlessSetCalendarSeconds((int64_t{1} << 32) + 12345);
    randomSeedFromClock();
    // The seed is 2^32 + 12345 cut to 32 bits, so these are the first values for 12345.
    EXPECT_EQ(draw(3), (std::vector<int32_t>{21468, 9988, 22117}));
    headlessReset();
}

TEST(Random, Scaling) {
    struct Case {
        int32_t r;
        int32_t n;
        int32_t expected;
    };
    // The result is r * n / 32768 rounded down: 5461 * 6 = 32766 gives 0, while 5462 * 6 = 32772
    // gives 1.
    const Case cases[] = {
        {0, 6, 0},
        {32767, 6, 5},
        {16383, 2, 0},
        {16384, 2, 1},
        {5461, 6, 0},
        {5462, 6, 1},
        {32767, 1, 0},
        {12345, 0, 0},
        {32767, 1000000, 999969},
        {32767, 2147483647, 2147418111}, // the product needs 64 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(randomScale(c.r, c.n), c.expected) << c.r << " * " << c.n;
    }
}

TEST(Random, ScaledValuesCoverTheRange) {
    randomSeed(42);
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 7000; ++i) {
        const int32_t v = randomScale(randomNext(), 7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        ++seen[v];
    }
    for (int count : seen) {
        // An even spread gives 1000 per value. The fixed seed makes the counts repeat on every
        // run.
        EXPECT_GT(count, 800);
    }
}

} // namespace
