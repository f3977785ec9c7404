#pragma once
// Shift-JIS text in fixed slots: which bytes begin a two-byte character, and
// copying into a slot so that a cut never splits a character.

#include <cstddef>
#include <cstdint>

// 0x81..0x9F and 0xE0..0xFC begin a two-byte character in code page 932.
inline bool sjisLeadByte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Copies at most size - 1 bytes of the text (null counts as empty), always
// terminated; a two-byte character that would not fit whole is left out.
void copyTextCut(char* slot, size_t size, const char* text);
