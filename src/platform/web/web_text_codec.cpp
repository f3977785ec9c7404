// CP932 to UTF-8 through the browser's own Shift_JIS decoder (the one the
// web's encoding standard defines: CP932 with its NEC and IBM rows), which
// replaces a byte that is no character with U+FFFD and keeps the ASCII
// character after a cut-off lead byte, as the desktops do; and back, for the
// player's own files, through the page's table of the same decoder
// (site/tavine-parts.js), which replaces nothing.
#include "platform/common/text_codec.h"

#include <emscripten.h>

#include <cstring>
#include <vector>

// clang-format off
EM_JS(int, web_cp932_to_utf8, (const char* text, int length, char* out, int capacity), {
    if (!Module.tavineShiftJis) Module.tavineShiftJis = new TextDecoder('shift_jis');
    const decoded = Module.tavineShiftJis.decode(HEAPU8.subarray(text, text + length));
    return stringToUTF8(decoded, out, capacity);
});
EM_JS(int32_t, web_utf8_to_cp932, (const char* utf8, size_t length, char* out, size_t capacity), {
    const bytes = TavineParts.encodeCp932(HEAPU8.slice(utf8, utf8 + length));
    if (!bytes || bytes.length > capacity) return -1;
    HEAPU8.set(bytes, out);
    if (bytes.length < capacity) HEAPU8[out + bytes.length] = 0;
    return bytes.length;
});
// clang-format on

std::string textCp932ToUtf8(const char* text, size_t length) {
    if (text == nullptr) {
        return {};
    }
    size_t bytes = 0;
    while (bytes < length && text[bytes] != '\0') {
        ++bytes;
    }
    if (bytes == 0) {
        return {};
    }
    // Every byte gives at most one character of three UTF-8 bytes.
    std::vector<char> out(bytes * 3 + 1);
    const int written = web_cp932_to_utf8(text, static_cast<int>(bytes), out.data(), static_cast<int>(out.size()));
    return std::string(out.data(), written > 0 ? static_cast<size_t>(written) : 0);
}

std::string textCp932ToUtf8(const char* text) {
    return text == nullptr ? std::string() : textCp932ToUtf8(text, std::strlen(text));
}

int32_t platformUtf8ToCp932(const char* utf8, size_t length, char* out, size_t capacity) {
    if (utf8 == nullptr || out == nullptr) {
        return -1;
    }
    return web_utf8_to_cp932(utf8, length, out, capacity);
}
