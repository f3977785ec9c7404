// Text of the browser backend: the page draws each line with the gothic it
// serves (site/fonts/), sized by its ink to the cell as on the desktops, and
// hands back the coverage; half-width characters take half a cell, all others
// a whole one (a 20-pixel cell: 10 and 20 pixels). Rendered lines are kept,
// since the battle screen draws its texts again on every key.
#include "platform/common/text_codec.h"
#include "platform/common/text_mask.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// clang-format off
EM_JS(int32_t, web_font_face, (int32_t height, int32_t weight), { return TavinePage.fontFace(height, weight); });
EM_JS(int, web_text_draw, (int32_t face, const char* utf8, int32_t width, int32_t height, uint8_t* coverage), {
    return TavinePage.textDraw(face, UTF8ToString(utf8), width, height, HEAPU8, coverage) ? 1 : 0;
});
EM_JS(int, web_text_watch, (), { return TavinePage.watchingText() ? 1 : 0; });
EM_JS(void, web_text_seen, (const char* utf8), { TavinePage.textSeen(UTF8ToString(utf8)); });
// clang-format on

namespace {

constexpr size_t LINE_CACHE_LIMIT = 128;

struct Line {
    int32_t width = 0;
    std::vector<uint8_t> coverage;
};

// One face of the page at one cell height and weight, shared by its fonts.
struct Face {
    int32_t id = 0;
    int32_t cellHeight = 0;
    std::unordered_map<std::string, Line> lines; // key: the CP932 bytes
};

std::map<std::pair<int32_t, bool>, std::unique_ptr<Face>> faces;
int watching = -1; // the page's tests read the lines drawn

bool halfWidth(int32_t point) {
    return (point >= 0x20 && point < 0x7F) || point == 0xA5 || point == 0x203E || (point >= 0xFF61 && point <= 0xFF9F);
}

int32_t lineWidth(const Face& face, const std::string& utf8) {
    int32_t width = 0;
    size_t position = 0;
    int32_t point = 0;
    while ((point = textNextCodePoint(utf8, &position)) >= 0) {
        width += halfWidth(point) ? face.cellHeight / 2 : face.cellHeight;
    }
    return width;
}

size_t byteLength(const char* text, int32_t length) { return length >= 0 ? static_cast<size_t>(length) : std::strlen(text); }

} // namespace

struct PlatformFont {
    Face* face = nullptr;
};

PlatformFont* platformFontCreate(const char* /*face*/, int32_t height, int32_t weight) {
    if (height <= 0 || height > 256) {
        return nullptr;
    }
    const bool heavy = weight >= 700;
    auto key = std::make_pair(height, heavy);
    auto known = faces.find(key);
    if (known == faces.end()) {
        const int32_t id = web_font_face(height, heavy ? 700 : 400);
        if (id <= 0) {
            return nullptr;
        }
        auto face = std::make_unique<Face>();
        face->id = id;
        face->cellHeight = height;
        known = faces.emplace(key, std::move(face)).first;
    }
    PlatformFont* font = new PlatformFont;
    font->face = known->second.get();
    return font;
}

void platformFontDestroy(PlatformFont* font) { delete font; }

// Straight from the CP932 bytes: a single byte (ASCII, half-width katakana)
// is a half-width character, a lead byte with its trail byte a full-width one.
int32_t platformTextWidth(PlatformFont* font, const char* text, int32_t length) {
    if (font == nullptr || text == nullptr) {
        return 0;
    }
    const size_t bytes = byteLength(text, length);
    const int32_t cell = font->face->cellHeight;
    int32_t width = 0;
    for (size_t i = 0; i < bytes && text[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 < bytes) {
            const unsigned char t = static_cast<unsigned char>(text[i + 1]);
            if (t >= 0x40 && t <= 0xFC && t != 0x7F) {
                width += cell;
                ++i;
                continue;
            }
        }
        // A byte that is no character becomes U+FFFD, drawn full-width.
        width += (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) ? cell / 2 : cell;
    }
    return width;
}

int platformTextRender(PlatformFont* font, const char* text, int32_t length, PlatformTextMask* mask) {
    if (mask == nullptr) {
        return 0;
    }
    *mask = PlatformTextMask{};
    if (font == nullptr || text == nullptr) {
        return 0;
    }
    Face& face = *font->face;
    std::string key(text, byteLength(text, length));
    if (watching < 0) {
        watching = web_text_watch();
    }
    auto known = face.lines.find(key);
    if (known == face.lines.end()) {
        if (face.lines.size() >= LINE_CACHE_LIMIT) {
            face.lines.clear();
        }
        const std::string utf8 = textCp932ToUtf8(key.data(), key.size());
        Line line;
        line.width = lineWidth(face, utf8);
        line.coverage.assign(static_cast<size_t>(line.width) * static_cast<size_t>(face.cellHeight), 0);
        if (line.width > 0 && web_text_draw(face.id, utf8.c_str(), line.width, face.cellHeight, line.coverage.data()) != 1) {
            return 0;
        }
        known = face.lines.emplace(std::move(key), std::move(line)).first;
        if (watching == 1) {
            web_text_seen(utf8.c_str());
        }
    } else if (watching == 1) {
        web_text_seen(textCp932ToUtf8(known->first.data(), known->first.size()).c_str());
    }
    textMaskFromLine(known->second.width, face.cellHeight, known->second.coverage, mask);
    return 1;
}
