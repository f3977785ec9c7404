// The per-key and per-unit counts of typing: adding, finding and summing them.

#include "battle/key_tally.h"

#include <cstring>

namespace {

// Holds a count within 0..KEY_TALLY_LIMIT: 99999990 plus 20 stays at 99999999, and a sum below
// zero becomes 0.
int32_t capped(int64_t v) { return v < 0 ? 0 : (v > KEY_TALLY_LIMIT ? KEY_TALLY_LIMIT : static_cast<int32_t>(v)); }

void addCount(KeyCount* count, int32_t typed, int32_t missed) {
    // Widened before adding, so the sum cannot overflow 32 bits before it is capped.
    count->typed = capped(int64_t{count->typed} + typed);
    count->missed = capped(int64_t{count->missed} + missed);
}

} // namespace

void keyTallyClear(KeyTally* tally) {
    if (tally != nullptr) {
        std::memset(tally, 0, sizeof *tally);
    }
}

void keyTallyAddKey(KeyTally* tally, int32_t key, int32_t typed, int32_t missed) {
    if (tally == nullptr || key < 32 || key > 126) {
        return;
    }
    addCount(&tally->keys[key], typed, missed);
}

int keyTallyAddUnit(KeyTally* tally, const char* unit, int32_t typed, int32_t missed) {
    if (tally == nullptr || unit == nullptr) {
        return 0;
    }
    const size_t length = std::strlen(unit);
    // A 10-byte text is refused because its NUL would need an eleventh byte.
    if (length == 0 || length >= static_cast<size_t>(KEY_TALLY_UNIT_SIZE)) {
        return 0;
    }
    // Known units are looked up before the capacity test, so a full tally still counts them.
    for (int32_t i = 0; i < tally->unitCount; ++i) {
        if (std::strcmp(tally->units[i].unit, unit) == 0) {
            addCount(&tally->units[i].count, typed, missed);
            return 1;
        }
    }
    if (tally->unitCount >= KEY_TALLY_UNITS) {
        return 0;
    }
    UnitCount& fresh = tally->units[tally->unitCount++];
    // Zeroing supplies the NUL that the copy below leaves out, and starts both counts at 0.
    std::memset(&fresh, 0, sizeof fresh);
    std::memcpy(fresh.unit, unit, length);
    addCount(&fresh.count, typed, missed);
    return 1;
}

// The result points into the tally itself, so later adds to that unit show through it.
const KeyCount* keyTallyFindUnit(const KeyTally* tally, const char* unit) {
    if (tally == nullptr || unit == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < tally->unitCount; ++i) {
        if (std::strcmp(tally->units[i].unit, unit) == 0) {
            return &tally->units[i].count;
        }
    }
    return nullptr;
}

void keyTallyMerge(KeyTally* into, const KeyTally* from) {
    if (into == nullptr || from == nullptr) {
        return;
    }
    for (int32_t k = 0; k < KEY_TALLY_KEYS; ++k) {
        addCount(&into->keys[k], from->keys[k].typed, from->keys[k].missed);
    }
    for (int32_t i = 0; i < from->unitCount; ++i) {
        // Units are matched by text, since the same unit may sit at different indexes in the two
        // tallies.
        keyTallyAddUnit(into, from->units[i].unit, from->units[i].count.typed, from->units[i].count.missed);
    }
}

int32_t keyCountRateTenths(const KeyCount* count) {
    if (count == nullptr) {
        return 0;
    }
    const int64_t all = int64_t{count->typed} + count->missed;
    if (all <= 0) {
        return 0;
    }
    // With 2 typed and 1 missed this is 1000 / 3 = 333, or 33.3 percent; the product needs 64 bits
    // near the limit.
    return static_cast<int32_t>(int64_t{count->missed} * 1000 / all);
}
