#pragma once
// The weak-keys view of the 記録 menu's 苦手なキー: drawn in the game's own
// window over whatever scene runs (which waits meanwhile, as under a message
// box). A JIS keyboard with every key shaded by how often the player missed
// it, a legend of the shades, and the ten weakest kana units with their miss
// rates and counts; one page over all fights, one over the last ten (Space,
// Up or Down turns the page; Enter or Escape closes).

#include "battle/key_tally.h"
#include "graphics/surface.h"

#include <cstdint>

constexpr int32_t WEAK_UNITS_SHOWN = 10;
constexpr int32_t WEAK_KEYS_PAGE_ALL = 0;
constexpr int32_t WEAK_KEYS_PAGE_RECENT = 1;

struct WeakUnit {
    char unit[KEY_TALLY_UNIT_SIZE];
    KeyCount count;
    int32_t rateTenths;
};

// The units with at least one miss, weakest first (highest miss rate, then
// most misses, then most tries, then the order met); at most `capacity`.
int32_t weakestUnits(const KeyTally* tally, WeakUnit* out, int32_t capacity);
// The shade band of a miss rate (0..5; -1 for a key never asked for) and
// the colour of each band.
int32_t weakKeyBand(const KeyCount* count);
void weakKeyBandColour(int32_t band, int32_t* red, int32_t* green, int32_t* blue);
// Where key `code` is drawn on the keyboard picture: 1 and its box, or 0 when
// the keyboard has no such key.
int weakKeyBox(int32_t code, int32_t* x, int32_t* y, int32_t* w, int32_t* h);

// Reads the records (a damaged file is set aside and told in the view) and opens the view.
void openWeakKeys();
int weakKeysOpen();
// One frame with its input code: 1 while the view stays, 0 once it has closed.
int weakKeysTick(int32_t code);
int32_t weakKeysPage();
// The view's picture; null while it is closed.
Surface* weakKeysScreen();
void closeWeakKeys();
