// Fonts and text of both backends: a Japanese face found through fontconfig,
// rasterised with SDL2_ttf into coverage masks of one cell height. Faces are
// shared between fonts of the same file, size and style, and rendered lines
// are cached, because the battle screen redraws its text on every key.
//
// The game's gothic is a fixed-pitch Japanese face with a real bold weight:
// a regular face made bold by smearing its outlines fills the counters of a
// 10-pixel "m" or "w" and runs the dots of "……" into a dash, and the romaji
// guide is what a player reads most.
//
// Text is laid out on the gothic's own grid: in a cell of height h a
// one-byte character advances h/2 and a two-byte one h (10 and 20 pixels in
// a 20-pixel cell, 8 and 16 in a 16-pixel one), whatever the face found here
// and however wide it draws ○ or ×. Faces whose ink runs taller than their
// em (Noto's descenders and brackets) are drawn at the size whose ink fits
// the cell, each glyph centred in its place on the grid.
#include "platform/common/text_raster.h"
#include "platform/common/text_cell.h"
#include "platform/common/text_face.h"
#include "platform/common/text_line_cache.h"
#include "platform/common/text_mask.h"
#include "platform/common/text_codec.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// Characters a face must have to be taken as Japanese.
const FcChar32 JAPANESE_PROBES[] = {0x3042 /* あ */, 0x6F22 /* 漢 */};
// The faces the game's gothic is set in, best first: fixed half-width Latin
// and a real bold (fonts-noto-cjk, fonts-migmix; Noto's bold keeps the
// stems of a 7-pixel "m" apart where MigMix's merge); IPAGothic has no bold and
// is only the last resort before any Japanese face at all.
const char* const GOTHIC_FAMILIES[] = {"Noto Sans Mono CJK JP", "MigMix 1M", "IPAGothic"};
// The face names that ask for the game's gothic rather than a face of that name.
const char* const GOTHIC_NAMES[] = {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", // ＭＳ ゴシック
                                    "MS Gothic"};
// What a cell must hold whole: the letters and digits of the romaji guide
// and the tallest and lowest of the Japanese text the game draws. Commas,
// brackets, bars and "$" reach a row further in most faces; sizing the cell
// for them would shrink every word for characters the guide hardly shows.
const char CELL_ASCII[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const FcChar32 CELL_PROBES[] = {0x3042 /* あ */, 0x6F22 /* 漢 */, 0x7403 /* 球 */, 0x300C /* 「 */,
                                0x300D /* 」 */, 0xFF3F /* ＿ */, 0x3085 /* ゅ */, 0x2026 /* … */};
const size_t GLYPH_CACHE_LIMIT = 4096;

struct FaceChoice {
    std::string file;
    int index = 0;
    bool syntheticBold = false;
};

// One character as the face draws it alone: its coverage in cell rows, with
// the face's own pen origin at column `origin`.
struct CachedGlyph {
    bool drawn = false; // false: nothing to draw (no ink, or the face failed)
    int32_t origin = 0;
    int32_t advance = 0; // the face's own advance of it
    TextLine line;
};

// One opened face at one size and style, shared by every font asking for it.
struct SharedFace : TextFace {
    TTF_Font* ttf = nullptr;
    // Advances are read from the face without synthetic bold: SDL2_ttf counts
    // the bold overhang into each glyph's advance but places bold glyphs at
    // their plain advances.
    TTF_Font* measure = nullptr;
    std::string file;
    int32_t cellHalf = 0; // the grid's advance of a one-byte character
    std::unordered_map<int32_t, CachedGlyph> glyphs; // key: the code point
};

using FaceKey = std::tuple<std::string, int, int32_t, bool>;

std::map<std::pair<std::string, bool>, FaceChoice> choices;
std::map<FaceKey, std::unique_ptr<SharedFace>> faces;
bool fontconfigReady = false;
bool ttfStartedHere = false;
bool rasterEnded = false; // the process is ending: the faces are gone

void closeSharedFace(SharedFace& face) {
    if (face.measure != nullptr && face.measure != face.ttf) {
        TTF_CloseFont(face.measure);
    }
    if (face.ttf != nullptr) {
        TTF_CloseFont(face.ttf);
    }
    face.ttf = nullptr;
    face.measure = nullptr;
}

// Faces stay open while the process runs (fonts come and go with every
// scene); at its end everything is given back, so that leak checkers see
// only real leaks.
struct RasterLifetime {
    ~RasterLifetime() {
        for (auto& [key, face] : faces) {
            closeSharedFace(*face);
        }
        faces.clear();
        choices.clear();
        if (ttfStartedHere && TTF_WasInit() != 0) {
            TTF_Quit();
        }
        if (fontconfigReady) {
            FcFini();
            fontconfigReady = false;
        }
        rasterEnded = true;
    }
};
RasterLifetime lifetime;

bool coversJapanese(FcPattern* pattern) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch || charset == nullptr) {
        return false;
    }
    for (FcChar32 probe : JAPANESE_PROBES) {
        if (!FcCharSetHasChar(charset, probe)) {
            return false;
        }
    }
    return true;
}

bool takeChoice(FcPattern* pattern, bool heavy, FaceChoice* choice) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return false;
    }
    int index = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    choice->file = reinterpret_cast<const char*>(file);
    choice->index = index;
    // fontconfig marks a regular face picked for a bold request as "embolden"
    // (and reports it as bold): that face needs the synthetic bold too.
    FcBool embolden = FcFalse;
    FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden);
    choice->syntheticBold = heavy && (weight < FC_WEIGHT_BOLD || embolden);
    return true;
}

FcPattern* japanesePattern(const char* family, bool heavy) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    if (family != nullptr && family[0] != '\0') {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddInteger(pattern, FC_WEIGHT, heavy ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool hasFamily(FcPattern* pattern, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (name != nullptr && FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) {
            return true;
        }
    }
    return false;
}

// The installed face of exactly this family, if it covers Japanese
// (fontconfig answers every request with some face: that is not an answer).
bool matchFamily(const char* family, bool heavy, FaceChoice* choice) {
    FcPattern* pattern = japanesePattern(family, heavy);
    if (pattern == nullptr) {
        return false;
    }
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = match != nullptr && hasFamily(match, family) && coversJapanese(match) &&
                 takeChoice(match, heavy, choice);
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// Any installed face that covers Japanese, in fontconfig's order of preference.
bool matchAnyJapanese(bool heavy, FaceChoice* choice) {
    FcPattern* pattern = japanesePattern(nullptr, heavy);
    if (pattern == nullptr) {
        return false;
    }
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    bool found = false;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont && !found; ++i) {
            FcPattern* candidate = FcFontRenderPrepare(nullptr, pattern, set->fonts[i]);
            if (candidate == nullptr) {
                continue;
            }
            found = coversJapanese(candidate) && takeChoice(candidate, heavy, choice);
            FcPatternDestroy(candidate);
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return found;
}

bool chooseFace(const std::string& family, bool heavy, FaceChoice* choice) {
    auto key = std::make_pair(family, heavy);
    auto known = choices.find(key);
    if (known != choices.end()) {
        *choice = known->second;
        return true;
    }
    if (!fontconfigReady) {
        if (!FcInit()) {
            return false;
        }
        fontconfigReady = true;
    }
    bool gothic = false;
    for (const char* name : GOTHIC_NAMES) {
        gothic = gothic || FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()),
                                              reinterpret_cast<const FcChar8*>(name)) == 0;
    }
    bool found = !gothic && !family.empty() && matchFamily(family.c_str(), heavy, choice);
    for (const char* preferred : GOTHIC_FAMILIES) {
        found = found || matchFamily(preferred, heavy, choice);
    }
    found = found || matchAnyJapanese(heavy, choice);
    if (found) {
        choices[key] = *choice;
    }
    return found;
}

// The rows the probes' ink takes above and below the baseline at the face's size.
void inkExtent(TTF_Font* ttf, int32_t* above, int32_t* below) {
    int top = 0;
    int bottom = 0;
    auto take = [&](Uint32 point) {
        int minY = 0;
        int maxY = 0;
        if (TTF_GlyphIsProvided32(ttf, point) &&
            TTF_GlyphMetrics32(ttf, point, nullptr, nullptr, &minY, &maxY, nullptr) == 0) {
            top = std::max(top, maxY);
            bottom = std::min(bottom, minY);
        }
    };
    for (const char* c = CELL_ASCII; *c != '\0'; ++c) {
        take(static_cast<Uint32>(*c));
    }
    for (FcChar32 point : CELL_PROBES) {
        take(point);
    }
    *above = top;
    *below = -bottom;
}

// The largest point size (pixels at 72 dpi) whose ink fits the cell, and the
// cell row its baseline goes on (the rule is text_cell's; the face stays at
// the chosen size).
bool sizeToCell(TTF_Font* ttf, int32_t cellHeight, int32_t* baseline) {
    auto measure = [&](int32_t size, int32_t* above, int32_t* below) {
        if (TTF_SetFontSize(ttf, size) != 0) {
            return false;
        }
        inkExtent(ttf, above, below);
        // Layout counts a full-width character as two half-width ones; at
        // odd sizes a face rounds them apart.
        int letter = 0;
        int kana = 0;
        TTF_GlyphMetrics32(ttf, 'a', nullptr, nullptr, nullptr, nullptr, &letter);
        TTF_GlyphMetrics32(ttf, 0x3042, nullptr, nullptr, nullptr, nullptr, &kana);
        return letter <= 0 || kana <= 0 || kana == 2 * letter;
    };
    int32_t size = 0;
    return textSizeToCell(cellHeight, measure, &size, baseline) && TTF_FontHeight(ttf) > 0;
}

SharedFace* openFace(const FaceChoice& choice, int32_t cellHeight) {
    FaceKey key{choice.file, choice.index, cellHeight, choice.syntheticBold};
    auto known = faces.find(key);
    if (known != faces.end()) {
        return known->second.get();
    }
    if (TTF_WasInit() == 0) {
        if (TTF_Init() != 0) {
            return nullptr;
        }
        ttfStartedHere = true;
    }
    TTF_Font* ttf = TTF_OpenFontIndex(choice.file.c_str(), cellHeight, choice.index);
    if (ttf == nullptr) {
        return nullptr;
    }
    auto face = std::make_unique<SharedFace>();
    face->ttf = ttf;
    face->file = choice.file;
    face->syntheticBold = choice.syntheticBold;
    face->cellHeight = cellHeight;
    if (!sizeToCell(ttf, cellHeight, &face->baseline)) {
        TTF_CloseFont(ttf);
        return nullptr;
    }
    TTF_SetFontKerning(ttf, 0);
    face->measure = ttf;
    if (choice.syntheticBold) {
        TTF_SetFontStyle(ttf, TTF_STYLE_BOLD);
        face->measure = TTF_OpenFontIndex(choice.file.c_str(), cellHeight, choice.index);
        int32_t measureBaseline = 0;
        if (face->measure == nullptr || !sizeToCell(face->measure, cellHeight, &measureBaseline)) {
            if (face->measure != nullptr) {
                TTF_CloseFont(face->measure);
            }
            TTF_CloseFont(ttf);
            return nullptr;
        }
        TTF_SetFontKerning(face->measure, 0);
    }
    face->cellHalf = cellHeight / 2;
    SharedFace* raw = face.get();
    faces[key] = std::move(face);
    return raw;
}

// One code point as UTF-8.
std::string utf8Of(int32_t point) {
    std::string out;
    const uint32_t c = static_cast<uint32_t>(point);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// One character as the face draws it alone.
const CachedGlyph* renderGlyphPoint(SharedFace* face, int32_t point) {
    const std::string utf8 = point > 0 ? utf8Of(point) : std::string();
    auto known = face->glyphs.find(point);
    if (known != face->glyphs.end()) {
        return &known->second;
    }
    CachedGlyph glyph;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = point <= 0 ? nullptr : TTF_RenderUTF8_Blended(face->ttf, utf8.c_str(), white);
    SDL_Surface* argb = rendered;
    if (rendered != nullptr && rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
    }
    if (argb != nullptr) {
        // A glyph reaching left of its pen (a negative bearing) is drawn
        // that far into its surface.
        int minX = 0;
        int advance = 0;
        TTF_GlyphMetrics32(face->ttf, static_cast<Uint32>(point), &minX, nullptr, nullptr, nullptr, nullptr);
        TTF_GlyphMetrics32(face->measure, static_cast<Uint32>(point), nullptr, nullptr, nullptr, nullptr, &advance);
        glyph.origin = std::max(0, -minX);
        glyph.advance = advance;
        glyph.drawn = true;
        glyph.line.width = argb->w;
        glyph.line.coverage.assign(static_cast<size_t>(argb->w) * static_cast<size_t>(face->cellHeight), 0);
        // The rendered glyph has its baseline at the face's ascent.
        int32_t top = face->baseline - TTF_FontAscent(face->ttf);
        SDL_LockSurface(argb);
        for (int32_t y = 0; y < argb->h; ++y) {
            int32_t row = y + top;
            if (row < 0 || row >= face->cellHeight) {
                continue;
            }
            const uint32_t* source = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                       static_cast<size_t>(y) * argb->pitch);
            uint8_t* target = glyph.line.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(argb->w);
            for (int32_t x = 0; x < argb->w; ++x) {
                target[x] = static_cast<uint8_t>(source[x] >> 24);
            }
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
    }
    auto placed = face->glyphs.emplace(point, std::move(glyph));
    return &placed.first->second;
}

// One character of the game's text (its CP932 bytes).
const CachedGlyph* renderGlyph(SharedFace* face, const char* bytes, size_t size) {
    const std::string utf8 = textCp932ToUtf8(bytes, size);
    size_t position = 0;
    return renderGlyphPoint(face, textNextCodePoint(utf8, &position));
}

// How many half cells a character of UTF-8 text takes on the grid: one for
// what Shift-JIS holds in one byte (ASCII, half-width katakana) and for the
// accented Latin letters it lacks (a folder named "café"), else two.
int32_t halfCellsOf(int32_t point) {
    const bool narrow = point < 0x250 || (point >= 0x1E00 && point <= 0x1EFF) || (point >= 0xFF61 && point <= 0xFF9F);
    return narrow ? 1 : 2;
}

// A line: each character at its place on the grid, its own advance centred
// in the grid's. Neighbouring ink (a bold overhang) is merged, never summed.
// The glyphs of a line are kept until the line is composed: the cache makes
// room before a line, never while one is collected.
void roomForGlyphs(SharedFace* face, size_t count) {
    if (face->glyphs.size() + count >= GLYPH_CACHE_LIMIT) {
        face->glyphs.clear();
    }
}

// Each character of a line with the half cells it takes.
struct GridCharacter {
    const CachedGlyph* glyph;
    int32_t halves;
};

// The line cache makes room for the composed line as it stores it.
const TextLine* composeLine(SharedFace* face, std::string key, const std::vector<GridCharacter>& characters) {
    struct Placed {
        const CachedGlyph* glyph;
        int32_t left;
    };
    std::vector<Placed> placed;
    int32_t pen = 0;
    int32_t right = 0;
    for (const GridCharacter& character : characters) {
        const int32_t advance = face->cellHalf * character.halves;
        const CachedGlyph* glyph = character.glyph;
        if (glyph->drawn) {
            const int32_t left = pen + (advance - glyph->advance) / 2 - glyph->origin;
            placed.push_back({glyph, left});
            right = std::max(right, left + glyph->line.width);
        }
        pen += advance;
    }
    TextLine line;
    line.width = std::max(pen, right);
    line.coverage.assign(static_cast<size_t>(line.width) * static_cast<size_t>(face->cellHeight), 0);
    for (const Placed& p : placed) {
        const TextLine& g = p.glyph->line;
        for (int32_t y = 0; y < face->cellHeight; ++y) {
            const uint8_t* source = g.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
            uint8_t* target = line.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(line.width);
            for (int32_t x = 0; x < g.width; ++x) {
                const int32_t at = p.left + x;
                if (at >= 0 && at < line.width) {
                    target[at] = std::max(target[at], source[x]);
                }
            }
        }
    }
    return textLineCacheStore(&face->lines, std::move(key), std::move(line));
}

const TextLine* renderLine(SharedFace* face, const char* text, size_t length) {
    std::string key(text, length);
    const TextLine* known = textLineCacheFind(face->lines, key);
    if (known != nullptr) {
        return known;
    }
    roomForGlyphs(face, length);
    std::vector<GridCharacter> characters;
    for (size_t at = 0, size = 0; (size = textCp932CharacterSize(text, length, at)) > 0; at += size) {
        characters.push_back({renderGlyph(face, text + at, size), static_cast<int32_t>(size)});
    }
    return composeLine(face, std::move(key), characters);
}

// UTF-8 lines (text that is not the game's) share the cache with the game's
// lines under a key no Shift-JIS line has: it starts with a NUL byte.
const TextLine* renderUtf8Line(SharedFace* face, const std::string& utf8) {
    std::string key = std::string(1, '\0') + utf8;
    const TextLine* known = textLineCacheFind(face->lines, key);
    if (known != nullptr) {
        return known;
    }
    roomForGlyphs(face, utf8.size());
    std::vector<GridCharacter> characters;
    size_t position = 0;
    int32_t point = 0;
    while ((point = textNextCodePoint(utf8, &position)) >= 0) {
        characters.push_back({renderGlyphPoint(face, point), halfCellsOf(point)});
    }
    return composeLine(face, std::move(key), characters);
}

} // namespace

SharedFace* faceOf(const PlatformFont* font) { return static_cast<SharedFace*>(textFontFace(font)); }

PlatformFont* platformFontCreate(const char* faceName, int32_t height, int32_t weight) {
    if (rasterEnded || height <= 0 || height > 1024) {
        return nullptr;
    }
    std::string family = textCp932ToUtf8(faceName);
    FaceChoice choice;
    if (!chooseFace(family, weight >= 700, &choice)) {
        return nullptr;
    }
    SharedFace* face = openFace(choice, height);
    if (face == nullptr) {
        return nullptr;
    }
    return textFontOver(face);
}

bool textRasterGone() { return rasterEnded; }

// The pen's advance on the grid, not the inked extent: a bold glyph may
// reach a pixel or two past its cell, and layout must not count that as
// width.
int32_t textFaceMeasure(TextFace* face, const std::string& line) {
    const int32_t half = static_cast<SharedFace*>(face)->cellHalf;
    int32_t width = 0;
    for (size_t at = 0, size = 0; (size = textCp932CharacterSize(line.data(), line.size(), at)) > 0; at += size) {
        width += half * static_cast<int32_t>(size);
    }
    return width;
}

const TextLine* textFaceRender(TextFace* face, const std::string& line) {
    return renderLine(static_cast<SharedFace*>(face), line.data(), line.size());
}

int32_t textWidthUtf8(PlatformFont* font, const std::string& utf8) {
    const SharedFace* face = faceOf(font);
    if (rasterEnded || face == nullptr) {
        return 0;
    }
    int32_t width = 0;
    size_t position = 0;
    int32_t point = 0;
    while ((point = textNextCodePoint(utf8, &position)) >= 0) {
        width += face->cellHalf * halfCellsOf(point);
    }
    return width;
}

int textRenderUtf8(PlatformFont* font, const std::string& utf8, PlatformTextMask* mask) {
    SharedFace* face = rasterEnded ? nullptr : faceOf(font);
    const TextLine* line = face != nullptr && mask != nullptr ? renderUtf8Line(face, utf8) : nullptr;
    return textMaskFromTextLine(line, face != nullptr ? face->cellHeight : 0, mask);
}

std::string textFontFile(const PlatformFont* font) {
    const SharedFace* face = faceOf(font);
    return face != nullptr ? face->file : std::string();
}

void textRasterShutdown() {
    // Faces still referenced by live fonts are kept; the rest are closed.
    textFacesCloseUnused(faces, closeSharedFace);
    choices.clear();
}

void textRasterAdoptFontconfig() {
    if (!rasterEnded) {
        fontconfigReady = true;
    }
}
