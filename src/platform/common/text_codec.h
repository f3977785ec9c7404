#pragma once
// Shift-JIS (CP932) game text to UTF-8, for fonts, window titles and menus.
// Bytes that are no CP932 character become U+FFFD; the conversion never fails.

#include <cstddef>
#include <cstdint>
#include <string>

// Converts `length` bytes (stops early at a NUL byte).
std::string textCp932ToUtf8(const char* text, size_t length);
std::string textCp932ToUtf8(const char* text);

// Decodes the next code point of UTF-8 text at *position and moves past it;
// malformed sequences give U+FFFD and move one byte. -1 at the end.
int32_t textNextCodePoint(const std::string& utf8, size_t* position);

// The size in bytes (1 or 2) of the CP932 character at `at` of `length`
// bytes of text: 2 for a lead byte with a byte after it. 0 at the end or at
// a NUL byte.
size_t textCp932CharacterSize(const char* text, size_t length, size_t at);
