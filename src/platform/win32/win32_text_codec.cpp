// CP932 to UTF-8 and UTF-16 through the Windows code page functions. Each
// character is converted on its own, so that a byte which is no CP932
// character is replaced alone and the text after it survives.
#include "platform/common/text_codec.h"
#include "platform/win32/win32_text_codec.h"
#include "platform/platform.h"

#include <windows.h>

namespace {

const UINT CP932 = 932;
const wchar_t REPLACEMENT = 0xFFFD;

// Bytes 0xA1 to 0xDF fall between the two ranges: they are the half-width katakana, one byte each.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Trail bytes overlap ASCII (0x5C, the backslash, is one), so a byte's role is known only by
// reading from the front.
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

size_t lengthUpToNul(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\0') {
            return i;
        }
    }
    return length;
}

// One character of CP932 text at `text` (of `left` bytes): appends its UTF-16
// form and returns how many bytes it took.
size_t widenOne(const char* text, size_t left, std::wstring* out) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    // ASCII keeps its value, so 0x5C stays a backslash.
    if (c < 0x80) {
        out->push_back(static_cast<wchar_t>(c));
        return 1;
    }
    size_t bytes = 1;
    if (isLeadByte(c)) {
        if (left < 2 || !isTrailByte(static_cast<unsigned char>(text[1]))) {
            // Cut off, or a lead byte before a byte that cannot trail it:
            // replaced alone, so the next character survives.
            out->push_back(REPLACEMENT);
            return 1;
        }
        bytes = 2;
    }
    wchar_t wide[2] = {0, 0};
    const int n = MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, text, static_cast<int>(bytes), wide, 2);
    if (n == 1) {
        out->push_back(wide[0]);
    } else {
        // A pair whose bytes are in range but which the call refuses is consumed whole: one U+FFFD
        // stands for both bytes.
        out->push_back(REPLACEMENT);
    }
    return bytes;
}

// The lead byte tells the length, and each byte after it carries six bits: U+3042 becomes E3 81
// 82.
void appendUtf8(uint32_t point, std::string* out) {
    if (point < 0x80) {
        out->push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (point >> 6)));
        out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (point >> 12)));
        out->push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (point >> 18)));
        out->push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

} // namespace

std::wstring win32Widen(const char* cp932, size_t length) {
    std::wstring out;
    if (cp932 == nullptr) {
        return out;
    }
    length = lengthUpToNul(cp932, length);
    // Enough for the whole result, as each step appends one unit and takes at least one byte.
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        // Two bytes are taken only when two are left, so i ends exactly at length.
        i += widenOne(cp932 + i, length - i, &out);
    }
    return out;
}

std::wstring win32Widen(const char* cp932) {
    return cp932 == nullptr ? std::wstring() : win32Widen(cp932, std::char_traits<char>::length(cp932));
}

std::wstring win32WidenUtf8(const std::string& utf8) {
    std::wstring out;
    size_t position = 0;
    int32_t point = 0;
    // A negative value ends the text; zero is still a character and is kept.
    while ((point = textNextCodePoint(utf8, &position)) >= 0) {
        if (point >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves v = 0xF600, whose upper
            // ten bits give D83D and lower ten DE00.
            const uint32_t v = static_cast<uint32_t>(point) - 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(point));
        }
    }
    return out;
}

std::string win32Utf8(const std::wstring& wide) {
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t unit = static_cast<uint16_t>(wide[i]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size()) {
            const uint32_t low = static_cast<uint16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // The reverse of the split in win32WidenUtf8: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. The low half is then skipped.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        } else if (unit >= 0xD800 && unit < 0xE000) {
            unit = 0xFFFD;
        }
        appendUtf8(unit, &out);
    }
    return out;
}

std::string textCp932ToUtf8(const char* text, size_t length) {
    return text == nullptr ? std::string() : win32Utf8(win32Widen(text, length));
}

std::string textCp932ToUtf8(const char* text) {
    return text == nullptr ? std::string() : win32Utf8(win32Widen(text));
}

// Returns the CP932 byte count without the NUL, or -1. Unlike the widening functions it refuses
// the whole text when a character does not convert. The lengths are bounded because the Windows
// calls take them as int.
int32_t platformUtf8ToCp932(const char* utf8, size_t length, char* out, size_t capacity) {
    if (utf8 == nullptr || out == nullptr || length > 0x7FFFFFFF || capacity > 0x7FFFFFFF) {
        return -1;
    }
    // MultiByteToWideChar fails on a length of zero, so empty text would otherwise come back as
    // -1.
    if (length == 0) {
        if (capacity > 0) {
            out[0] = '\0';
        }
        return 0;
    }
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(length), nullptr, 0);
    if (wide <= 0) {
        return -1;
    }
    std::wstring text(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(length), text.data(), wide);
    BOOL replaced = FALSE;
    // Measures first, so that a lossy or too long result is refused before out is written. Without
    // WC_NO_BEST_FIT_CHARS Windows could put in a similar character and not report it.
    const int bytes = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr, 0, nullptr, &replaced);
    if (bytes <= 0 || replaced || static_cast<size_t>(bytes) > capacity) {
        return -1;
    }
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.data(), wide, out, bytes, nullptr, &replaced);
    if (replaced) {
        return -1;
    }
    // The NUL is written only where room is left: 3 bytes into a capacity of 3 return 3
    // unterminated, so callers must go by the count.
    if (static_cast<size_t>(bytes) < capacity) {
        out[bytes] = '\0';
    }
    return bytes;
}
