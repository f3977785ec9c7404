// Text of the browser backend: the page draws each character with the gothic
// it serves (site/fonts/), and hands back the coverage. As on the desktops the
// face is sized by its ink to the cell (common/text_cell), each character sits
// centred in its place on the grid (half a cell a byte of CP932: a 20-pixel
// cell advances 10 and 20 pixels), and rendered lines are kept
// (common/text_line_cache), since the battle screen draws its texts again on
// every key.
#include "platform/common/text_cell.h"
#include "platform/common/text_codec.h"
#include "platform/common/text_line_cache.h"
#include "platform/common/text_mask.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

// clang-format off
EM_JS(int, web_font_ink, (int32_t weight, int32_t size, int32_t* extent), {
    const ink = TavinePage.fontInk(weight, size);
    if (!ink) return 0;
    HEAP32[(extent >> 2) + 0] = ink.above;
    HEAP32[(extent >> 2) + 1] = ink.below;
    return 1;
});
EM_JS(int32_t, web_font_face, (int32_t weight, int32_t size, int32_t baseline), {
    return TavinePage.fontFace(weight, size, baseline);
});
EM_JS(int, web_text_draw, (int32_t face, const char* characters, const char* cells, int32_t half, int32_t width,
                           int32_t height, uint8_t* coverage), {
    return TavinePage.textDraw(face, UTF8ToString(characters), UTF8ToString(cells), half, width, height,
                               HEAPU8, coverage) ? 1 : 0;
});
EM_JS(int, web_text_watch, (), { return TavinePage.watchingText() ? 1 : 0; });
EM_JS(void, web_text_seen, (const char* utf8), { TavinePage.textSeen(UTF8ToString(utf8)); });
// clang-format on

namespace {

// One face of the page at one cell height and weight, shared by its fonts.
struct Face {
    int32_t id = 0;
    int32_t cellHeight = 0;
    int32_t cellHalf = 0; // the grid's advance of a one-byte character
    TextLineCache lines;
};

std::map<std::pair<int32_t, bool>, std::unique_ptr<Face>> faces;
int watching = -1; // the page's tests read the lines drawn

size_t byteLength(const char* text, int32_t length) { return length >= 0 ? static_cast<size_t>(length) : std::strlen(text); }

std::unique_ptr<Face> openFace(int32_t cellHeight, int32_t weight) {
    auto measure = [weight](int32_t size, int32_t* above, int32_t* below) {
        int32_t extent[2] = {0, 0};
        if (web_font_ink(weight, size, extent) != 1) {
            return false;
        }
        *above = extent[0];
        *below = extent[1];
        return true;
    };
    int32_t size = 0;
    int32_t baseline = 0;
    if (!textSizeToCell(cellHeight, measure, &size, &baseline)) {
        return nullptr;
    }
    const int32_t id = web_font_face(weight, size, baseline);
    if (id <= 0) {
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->id = id;
    face->cellHeight = cellHeight;
    face->cellHalf = cellHeight / 2;
    return face;
}

// The line's characters for the page: their UTF-8 one by one, separated by
// U+001F, and how many grid halves (CP932 bytes) each takes.
const TextLine* renderLine(Face& face, const std::string& key) {
    const TextLine* known = textLineCacheFind(face.lines, key);
    if (known != nullptr) {
        return known;
    }
    std::string characters;
    std::string cells;
    TextLine line;
    for (size_t at = 0, size = 0; (size = textCp932CharacterSize(key.data(), key.size(), at)) > 0; at += size) {
        if (!cells.empty()) {
            characters += '\x1F';
        }
        characters += textCp932ToUtf8(key.data() + at, size);
        cells += static_cast<char>('0' + size);
        line.width += face.cellHalf * static_cast<int32_t>(size);
    }
    line.coverage.assign(static_cast<size_t>(line.width) * static_cast<size_t>(face.cellHeight), 0);
    if (line.width > 0 && web_text_draw(face.id, characters.c_str(), cells.c_str(), face.cellHalf, line.width,
                                        face.cellHeight, line.coverage.data()) != 1) {
        return nullptr;
    }
    return textLineCacheStore(&face.lines, key, std::move(line));
}

} // namespace

struct PlatformFont {
    Face* face = nullptr;
};

// The face name is not asked for: the page serves the game's one gothic.
PlatformFont* platformFontCreate(const char* /*face*/, int32_t height, int32_t weight) {
    if (height <= 0 || height > 256) {
        return nullptr;
    }
    const bool heavy = weight >= 700;
    auto key = std::make_pair(height, heavy);
    auto known = faces.find(key);
    if (known == faces.end()) {
        std::unique_ptr<Face> face = openFace(height, heavy ? 700 : 400);
        if (face == nullptr) {
            return nullptr;
        }
        known = faces.emplace(key, std::move(face)).first;
    }
    PlatformFont* font = new PlatformFont;
    font->face = known->second.get();
    return font;
}

void platformFontDestroy(PlatformFont* font) { delete font; }

// The pen's advance on the grid: half a cell for every byte of a character.
int32_t platformTextWidth(PlatformFont* font, const char* text, int32_t length) {
    if (font == nullptr || text == nullptr) {
        return 0;
    }
    const size_t bytes = byteLength(text, length);
    int32_t width = 0;
    for (size_t at = 0, size = 0; (size = textCp932CharacterSize(text, bytes, at)) > 0; at += size) {
        width += font->face->cellHalf * static_cast<int32_t>(size);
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
    const std::string key(text, byteLength(text, length));
    const TextLine* line = renderLine(face, key);
    if (line == nullptr) {
        return 0;
    }
    if (watching < 0) {
        watching = web_text_watch();
    }
    if (watching == 1) {
        web_text_seen(textCp932ToUtf8(key.data(), key.size()).c_str());
    }
    textMaskFromLine(line->width, face.cellHeight, line->coverage, mask);
    return 1;
}
