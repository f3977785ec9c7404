// The input latch: the one input code a frame tick consumes, set from key-down
// and character events. Only the latest code is kept; reading clears it.

#include "shell/input.h"

#include "platform/platform.h"

namespace {

int32_t latch = INPUT_NONE;

} // namespace

void latchCharacter(int32_t ch) {
    if (ch >= 'A' && ch <= 'Z') {
        latch = ch + 32;
    } else if ((ch >= 33 && ch <= 64) || (ch >= 91 && ch <= 126)) {
        latch = ch;
    }
    // Control characters, the space character (its key-down latched it
    // already), 127 and above, input-method text: the latch stays as it was.
}

void latchKey(int32_t key) {
    switch (key) {
    case PLATFORM_KEY_RETURN: latch = INPUT_ENTER; break;
    case PLATFORM_KEY_ESCAPE: latch = INPUT_ESCAPE; break;
    case PLATFORM_KEY_SPACE: latch = INPUT_SPACE; break;
    case PLATFORM_KEY_UP: latch = INPUT_UP; break;
    case PLATFORM_KEY_DOWN: latch = INPUT_DOWN; break;
    default: break;
    }
}

int32_t takeInputCode() {
    const int32_t code = latch;
    latch = INPUT_NONE;
    return code;
}
