// Presenting at once, and the wipe: one surface's picture carried onto
// another in two sets of horizontal bands, one sweeping down from the top and
// one sweeping up from the bottom, one step per tick of timer 1, then a
// finishing copy of the whole region. There is one wipe at a time.

#include "graphics/screen.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace {

struct WipeState {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t active;
    int32_t step;
    int32_t steps;
    Surface* target;
    Surface* source;
};

WipeState wipe = {0, 0, 0, 0, 0, 0, 20, nullptr, nullptr};

// Copies `count` rows from `first` on, over the region's columns, from the
// source to the same place on the target; rows at or below the region's
// bottom edge are left alone.
void copyBand(int32_t first, int32_t count) {
    const int32_t bottom = wipe.top + wipe.height;
    for (int64_t row = first; row < static_cast<int64_t>(first) + count; ++row) {
        if (row >= bottom || row < 0) {
            continue;
        }
        const Surface* s = wipe.source;
        Surface* t = wipe.target;
        // The same pixels, channel for channel, as reading and writing them one by one.
        const uint8_t* from = s->pixels + (static_cast<size_t>(s->height - 1 - row) * static_cast<size_t>(s->stride) +
                                           static_cast<size_t>(wipe.left)) * 3;
        uint8_t* to = t->pixels + (static_cast<size_t>(t->height - 1 - row) * static_cast<size_t>(t->stride) +
                                   static_cast<size_t>(wipe.left)) * 3;
        std::memmove(to, from, static_cast<size_t>(wipe.width) * 3);
    }
}

} // namespace

void screenPresent() {
    platformRepaintNow();
}

void wipeStart(Surface* source, Surface* target) {
    wipe.source = source;
    wipe.target = target;
    wipe.left = 0;
    wipe.top = 0;
    if (source != nullptr && target != nullptr) {
        wipe.width = std::min(source->width, target->width);
        wipe.height = std::min(source->height, target->height);
    } else {
        // Nothing to carry: the wipe still takes its time, and draws nothing.
        wipe.width = 0;
        wipe.height = 0;
    }
    wipe.step = 0;
    wipe.active = 1;
    wipe.steps = 20;
    platformSetTimer(WIPE_TIMER_ID, WIPE_TIMER_PERIOD);
}

int wipeStep() {
    if (wipe.active == 0) {
        return 0;
    }
    if (wipe.step > wipe.steps) {
        wipeFinish();
        return 0;
    }
    if (wipe.width > 0 && wipe.height > 0) {
        const int64_t n = wipe.steps;
        const int64_t h = wipe.height;
        const int64_t k = wipe.step;
        const int32_t band = static_cast<int32_t>((h / (n + 1)) / 2 + 1);
        copyBand(static_cast<int32_t>((h * k) / (n + 1) + wipe.top), band);
        copyBand(static_cast<int32_t>(((n - k) * h) / (n + 1) + wipe.top + band), band);
    }
    ++wipe.step;
    return 1;
}

int wipeFinish() {
    if (wipe.active == 0) {
        return 0;
    }
    surfaceCopy(wipe.target, wipe.source, wipe.left, wipe.top, wipe.left, wipe.top, wipe.width, wipe.height);
    wipe.step = 0;
    platformKillTimer(WIPE_TIMER_ID);
    wipe.active = 0;
    return 1;
}

int wipeActive() {
    return wipe.active;
}

void wipeReset() {
    wipe = WipeState{0, 0, 0, 0, 0, 0, 20, nullptr, nullptr};
}
