// CP932 to UTF-8 through iconv, with one converter kept open for the process.
#include "platform/common/text_codec.h"

#include <cerrno>
#include <iconv.h>

namespace {

iconv_t converter = reinterpret_cast<iconv_t>(-1);
bool converterTried = false;

struct ConverterLifetime {
    ~ConverterLifetime() {
        if (converter != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(converter);
            converter = reinterpret_cast<iconv_t>(-1);
        }
    }
};
ConverterLifetime lifetime;

const char REPLACEMENT[] = "\xEF\xBF\xBD"; // U+FFFD

// Used when iconv has no CP932: ASCII passes, everything else is replaced.
std::string asciiOnly(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += REPLACEMENT;
        }
    }
    return out;
}

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

} // namespace

std::string textCp932ToUtf8(const char* text, size_t length) {
    if (text == nullptr) {
        return {};
    }
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\0') {
            length = i;
            break;
        }
    }
    if (!converterTried) {
        converterTried = true;
        converter = iconv_open("UTF-8", "CP932");
    }
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return asciiOnly(text, length);
    }
    std::string out;
    out.reserve(length * 3 / 2 + 4);
    char buffer[512];
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (result != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // An invalid or cut-off character: replace it and go on after it. A
        // lead byte followed by a byte that cannot trail it is replaced alone,
        // so the following ASCII character survives.
        out += REPLACEMENT;
        unsigned char c = static_cast<unsigned char>(*in);
        size_t skip = 1;
        if (isLeadByte(c) && inLeft >= 2) {
            unsigned char t = static_cast<unsigned char>(in[1]);
            if (t >= 0x40 && t <= 0xFC && t != 0x7F) {
                skip = 2;
            }
        }
        in += skip;
        inLeft -= skip;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string textCp932ToUtf8(const char* text) {
    if (text == nullptr) {
        return {};
    }
    size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return textCp932ToUtf8(text, length);
}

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
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        *position = i + 1;
        return 0xFFFD;
    }
    *position = i + 1 + static_cast<size_t>(needed);
    return value;
}
