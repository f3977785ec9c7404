#pragma once
// How often each key and each kana unit went right and wrong in one fight (or,
// summed, in many): the counts behind the weak-keys view and the drill. A key
// is the input code the guide asked for; a unit is the piece of the reading
// the matcher was on (one to three kana, with a leading っ or ん it absorbs).
// Fixed in size, so that a fight's tally is a plain value.

#include <cstdint>

constexpr int32_t KEY_TALLY_KEYS = 128;        // input codes 0..127; only 32..126 are ever counted
constexpr int32_t KEY_TALLY_UNITS = 512;       // distinct units in one tally
constexpr int32_t KEY_TALLY_UNIT_SIZE = 10;    // NUL included, as the matcher's piece slots
constexpr int32_t KEY_TALLY_LIMIT = 99999999;  // every count stops here

struct KeyCount {
    int32_t typed;   // accepted keys (for a key) or units typed to their end (for a unit)
    int32_t missed;  // misses while this key was the guide's next or this unit was up
};

struct UnitCount {
    char unit[KEY_TALLY_UNIT_SIZE];
    KeyCount count;
};

struct KeyTally {
    KeyCount keys[KEY_TALLY_KEYS];
    int32_t unitCount;
    UnitCount units[KEY_TALLY_UNITS]; // in the order first met
};

void keyTallyClear(KeyTally* tally);
// Adds to key `key` (32..126; others are ignored).
void keyTallyAddKey(KeyTally* tally, int32_t key, int32_t typed, int32_t missed);
// Adds to the unit (1..9 bytes), made when new; 0 when it cannot be kept (an
// empty or too long text, or a full tally), else 1.
int keyTallyAddUnit(KeyTally* tally, const char* unit, int32_t typed, int32_t missed);
// The unit's counts, or null when the tally has not met it.
const KeyCount* keyTallyFindUnit(const KeyTally* tally, const char* unit);
// Adds every count of `from` to `into`.
void keyTallyMerge(KeyTally* into, const KeyTally* from);
// Misses of all tries (typed + missed), in tenths of a percent rounded down; 0 without tries.
int32_t keyCountRateTenths(const KeyCount* count);
