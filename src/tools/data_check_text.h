#pragma once
// Shift-JIS as the data checker reads it: which bytes begin two-byte
// characters (for CP932 and for the event scenes' layout), whether a text is
// valid CP932, and rough widths at the character select's font.

#include <cstddef>
#include <cstdint>
#include <string>

namespace datacheck {

bool isLeadByte(uint8_t b);
// The event scenes' layout takes only these as the first of two bytes.
bool isDialogueLead(uint8_t b);
// Empty when the text is valid CP932, else what is wrong at which byte.
std::string cp932Problem(const std::string& text);
// Rough width at the game's 16-pixel font: half-width 8 px, full-width 16 px.
size_t textPixels16(const std::string& text);

} // namespace datacheck
