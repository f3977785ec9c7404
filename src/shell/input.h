#pragma once
// The one input code a frame tick consumes, latched from key-down and
// character events; only the latest code is kept.

#include <cstdint>

constexpr int32_t INPUT_NONE = 0;
constexpr int32_t INPUT_ENTER = 2;
constexpr int32_t INPUT_UP = 3;
constexpr int32_t INPUT_DOWN = 4;
constexpr int32_t INPUT_ESCAPE = 5;
constexpr int32_t INPUT_SPACE = 32;

// From a character event: capitals fold to lower case, 33..126 latch, the rest does not.
void latchCharacter(int32_t ch);
// From a key-down event (a PlatformKey): Enter, Escape, Space, Up, Down latch.
void latchKey(int32_t key);
// The latched code, and the latch back to INPUT_NONE.
int32_t takeInputCode();
