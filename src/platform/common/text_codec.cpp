// CP932 to UTF-8 through iconv, with one converter kept open for the process,
// and UTF-8 to CP932 for the player's own text files.
#include "platform/common/text_codec.h"

#include "platform/platform.h"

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

int32_t platformUtf8ToCp932(const char* utf8, size_t length, char* out, size_t capacity) {
    if (utf8 == nullptr || out == nullptr) {
        return -1;
    }
    // A converter of its own for each call: the player's files are read once.
    iconv_t back = iconv_open("CP932", "UTF-8");
    if (back == reinterpret_cast<iconv_t>(-1)) {
        return -1;
    }
    char* in = const_cast<char*>(utf8);
    size_t inLeft = length;
    char* outPtr = out;
    size_t outLeft = capacity;
    const size_t result = iconv(back, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(back);
    // iconv counts characters it replaced in its result; none may be.
    if (result != 0 || inLeft != 0) {
        return -1;
    }
    const size_t written = capacity - outLeft;
    if (written < capacity) {
        out[written] = '\0';
    }
    return static_cast<int32_t>(written);
}
