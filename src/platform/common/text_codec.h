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
