#pragma once
// The game's own random generator: the classic 15-bit linear congruential
// sequence, so that one seed gives the same fight on every platform.
// A leaf unit, used by the battle and the character select.

#include <cstdint>

void randomSeed(uint32_t seed);
// Seeds with the calendar time in seconds (platformCalendarSeconds).
void randomSeedFromClock();
// Next value, 0 to 32767.
int32_t randomNext();
// floor(r * n / 32768): a uniform 0..n-1 from a value r of randomNext.
int32_t randomScale(int32_t r, int32_t n);
