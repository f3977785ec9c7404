// Reading UTF-8 text one code point at a time, and stepping through CP932
// text one character at a time; the same on every platform.
#include "platform/common/text_codec.h"

// A lead byte gives 2 only when a second, non-NUL byte lies inside the length, so a step never
// runs past the end: 0x83 0x5C is one step of 2, a lone 0x83 at the end a step of 1. The second
// byte's own range is not checked.
size_t textCp932CharacterSize(const char* text, size_t length, size_t at) {
    if (text == nullptr || at >= length || text[at] == '\0') {
        return 0;
    }
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && at + 1 < length && text[at + 1] != '\0' ? 2 : 1;
}

// Malformed input gives 0xFFFD and moves on by a single byte, so reading resumes at the very next
// byte; at the end the position stays put.
int32_t textNextCodePoint(const std::string& utf8, size_t* position) {
    size_t i = *position;
    if (i >= utf8.size()) {
        return -1;
    }
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int32_t needed = 0;
    int32_t value = 0;
    int32_t minimum = 0;
    if (c < 0x80) {
        *position = i + 1;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        needed = 1;
        value = c & 0x1F;
        minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        needed = 2;
        value = c & 0x0F;
        minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        needed = 3;
        value = c & 0x07;
        minimum = 0x10000;
    } else {
        *position = i + 1;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(needed) >= utf8.size()) {
        *position = i + 1;
        return 0xFFFD;
    }
    for (int32_t k = 1; k <= needed; ++k) {
        unsigned char t = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
        if ((t & 0xC0) != 0x80) {
            *position = i + 1;
            return 0xFFFD;
        }
        value = (value << 6) | (t & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past Unicode's end: 0xC0 0xAF decodes to 0x2F,
    // below the two-byte minimum 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        *position = i + 1;
        return 0xFFFD;
    }
    *position = i + 1 + static_cast<size_t>(needed);
    return value;
}
