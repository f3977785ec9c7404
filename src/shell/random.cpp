// The game's random generator: the classic 15-bit linear congruential
// sequence, kept here so that one seed gives the same fight everywhere.
// Like the usual runtime generator, it behaves as if seeded with 1 at start.

#include "shell/random.h"

#include "platform/platform.h"

namespace {

uint32_t randomState = 1;

} // namespace

void randomSeed(uint32_t seed) {
    randomState = seed;
}

void randomSeedFromClock() {
    // Only the low 32 bits of the calendar seconds matter, as with a 32-bit
    // time value.
    randomSeed(static_cast<uint32_t>(platformCalendarSeconds()));
}

int32_t randomNext() {
    randomState = randomState * 1103515245u + 12345u; // wraps modulo 2^32
    return static_cast<int32_t>((randomState / 65536u) % 32768u);
}

int32_t randomScale(int32_t r, int32_t n) {
    // In 64 bits so that r * n cannot overflow; the shift floors also for a
    // negative product.
    return static_cast<int32_t>((static_cast<int64_t>(r) * n) >> 15);
}
