// Fonts and text on Windows: the face the game asks for through GDI, rendered
// in grey-scale anti-aliasing into coverage masks of one cell height. When the
// face is missing, the Japanese gothic shipped beside the game (in "fonts\")
// is loaded privately for this process. Rendered lines are cached, because the
// battle screen redraws its text on every key.
#include "platform/common/text_raster.h"
#include "platform/common/text_mask.h"
#include "platform/win32/win32_text_codec.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

const size_t LINE_CACHE_LIMIT = 128;
const size_t WIDTH_CACHE_LIMIT = 1024;

// Japanese gothic faces tried in turn when the asked face is not installed:
// the desktop's own, then the faces shipped in the game's "fonts" folder.
const wchar_t* const FALLBACK_FACES[] = {L"MS Gothic", L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF",
                                         L"Noto Sans Mono CJK JP", L"MigMix 1M", L"IPAGothic"};

struct CachedLine {
    int32_t width = 0;
    std::vector<uint8_t> coverage; // width x cellHeight, top-down
};

struct SharedFace {
    HFONT font = nullptr;
    // Advances come from the face at its plain weight when GDI thickens the
    // strokes, as on the other desktops: the thickening is ink, not advance.
    HFONT measure = nullptr;
    std::wstring faceName;
    int32_t cellHeight = 0;
    int32_t baseline = 0; // row of the baseline inside the cell
    bool heavy = false;
    bool syntheticBold = false;
    int32_t references = 0;
    std::unordered_map<std::string, CachedLine> lines;
    std::unordered_map<std::string, int32_t> widths;
};

void closeFace(SharedFace& face) {
    if (face.measure != nullptr) {
        DeleteObject(face.measure);
    }
    DeleteObject(face.font);
    face.measure = nullptr;
    face.font = nullptr;
}

using FaceKey = std::tuple<std::wstring, int32_t, bool>;

std::map<FaceKey, std::unique_ptr<SharedFace>> faces;
std::map<std::wstring, std::wstring> chosenFaces; // asked face -> installed face
HDC memoryDc = nullptr;
bool privateFontsLoaded = false;
bool rasterEnded = false;

struct RasterLifetime {
    ~RasterLifetime() {
        for (auto& [key, face] : faces) {
            closeFace(*face);
        }
        faces.clear();
        if (memoryDc != nullptr) {
            DeleteDC(memoryDc);
            memoryDc = nullptr;
        }
        rasterEnded = true;
    }
};
RasterLifetime lifetime;

HDC dc() {
    if (memoryDc == nullptr) {
        memoryDc = CreateCompatibleDC(nullptr);
    }
    return memoryDc;
}

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool faceInstalled(const std::wstring& name) {
    if (name.empty() || name.size() >= LF_FACESIZE || dc() == nullptr) {
        return false;
    }
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc(), &wanted, noteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The folder of the running program, with its trailing backslash.
std::wstring programFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return std::wstring();
        }
        if (n < path.size()) {
            std::wstring full(path.data(), n);
            size_t slash = full.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : full.substr(0, slash + 1);
        }
        path.resize(path.size() * 2);
    }
}

// Every font file in "<program folder>\fonts\", for this process only.
void loadPrivateFonts() {
    if (privateFontsLoaded) {
        return;
    }
    privateFontsLoaded = true;
    const std::wstring folder = programFolder() + L"fonts\\";
    for (const wchar_t* pattern : {L"*.ttf", L"*.ttc", L"*.otf"}) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            continue;
        }
        do {
            AddFontResourceExW((folder + found.cFileName).c_str(), FR_PRIVATE, nullptr);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
}

bool chooseFace(const std::wstring& asked, std::wstring* chosen) {
    auto known = chosenFaces.find(asked);
    if (known != chosenFaces.end()) {
        *chosen = known->second;
        return true;
    }
    bool found = false;
    if (faceInstalled(asked)) {
        *chosen = asked;
        found = true;
    }
    for (int pass = 0; pass < 2 && !found; ++pass) {
        if (pass == 1) {
            loadPrivateFonts();
        }
        for (const wchar_t* face : FALLBACK_FACES) {
            if (faceInstalled(face)) {
                *chosen = face;
                found = true;
                break;
            }
        }
    }
    if (found) {
        chosenFaces[asked] = *chosen;
    }
    return found;
}

HFONT createFont(const std::wstring& faceName, int32_t emHeight, bool heavy) {
    // A negative height asks GDI for the em height.
    return CreateFontW(-emHeight, 0, 0, 0, heavy ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN,
                       faceName.c_str());
}

// What must fit the cell: letters, digits, kana, kanji, brackets, the
// full-width underscore and the ellipsis, as on the other desktops.
const wchar_t CELL_PROBES[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                              L"\x3042\x6F22\x7403\x300C\x300D\xFF3F\x3085\x2026";

struct Fit {
    bool fits = false;
    int32_t above = 0; // ink rows above the baseline
    int32_t below = 0; // ink rows below it
};

// Whether the face at an em height fits the cell: the probes' ink within the
// cell's rows, and a full-width character exactly two half-width ones (layout
// counts it so; at some sizes a face rounds them apart).
Fit fitAt(const std::wstring& faceName, int32_t em, bool heavy, int32_t cellHeight) {
    Fit fit;
    HFONT font = createFont(faceName, em, heavy);
    if (font == nullptr) {
        return fit;
    }
    HGDIOBJ old = SelectObject(dc(), font);
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (const wchar_t* c = CELL_PROBES; *c != 0; ++c) {
        GLYPHMETRICS metrics{};
        if (GetGlyphOutlineW(dc(), *c, GGO_METRICS, &metrics, 0, nullptr, &identity) == GDI_ERROR) {
            continue;
        }
        fit.above = std::max<int32_t>(fit.above, metrics.gmptGlyphOrigin.y);
        fit.below = std::max<int32_t>(fit.below, static_cast<int32_t>(metrics.gmBlackBoxY) - metrics.gmptGlyphOrigin.y);
    }
    INT letter = 0;
    INT kana = 0;
    GetCharWidth32W(dc(), L'a', L'a', &letter);
    GetCharWidth32W(dc(), 0x3042, 0x3042, &kana);
    SelectObject(dc(), old);
    DeleteObject(font);
    fit.fits = fit.above + fit.below <= cellHeight && (letter <= 0 || kana <= 0 || kana == 2 * letter);
    return fit;
}

int CALLBACK noteHeavyStyle(const LOGFONTW* style, const TEXTMETRICW*, DWORD, LPARAM heavy) {
    if (style->lfWeight >= FW_BOLD) {
        *reinterpret_cast<bool*>(heavy) = true;
    }
    return 1;
}

// Whether the face has a heavy style of its own (else GDI thickens the strokes).
bool hasHeavyStyle(const std::wstring& faceName) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, faceName.c_str(), LF_FACESIZE - 1);
    bool heavy = false;
    EnumFontFamiliesExW(dc(), &wanted, noteHeavyStyle, reinterpret_cast<LPARAM>(&heavy), 0);
    return heavy;
}

// The largest em height whose line fits the cell, as on the other desktops,
// so that a half-width letter is half a cell wide whatever the face's leading.
SharedFace* openFace(const std::wstring& faceName, int32_t cellHeight, bool heavy) {
    FaceKey key{faceName, cellHeight, heavy};
    auto known = faces.find(key);
    if (known != faces.end()) {
        return known->second.get();
    }
    // The largest em height whose ink fits the cell.
    int32_t em = cellHeight;
    Fit fit = fitAt(faceName, em, heavy, cellHeight);
    if (fit.fits) {
        while (em < cellHeight * 2) {
            const Fit larger = fitAt(faceName, em + 1, heavy, cellHeight);
            if (!larger.fits) {
                break;
            }
            ++em;
            fit = larger;
        }
    } else {
        while (em > 1 && !fit.fits) {
            --em;
            fit = fitAt(faceName, em, heavy, cellHeight);
        }
    }
    HFONT font = fit.fits ? createFont(faceName, em, heavy) : nullptr;
    if (font == nullptr) {
        return nullptr;
    }
    auto face = std::make_unique<SharedFace>();
    face->font = font;
    face->faceName = faceName;
    face->cellHeight = cellHeight;
    // Spare rows go above and below the ink equally.
    face->baseline = fit.above + (cellHeight - fit.above - fit.below) / 2;
    face->heavy = heavy;
    face->syntheticBold = heavy && !hasHeavyStyle(faceName);
    face->measure = face->syntheticBold ? createFont(faceName, em, false) : nullptr;
    SharedFace* raw = face.get();
    faces[key] = std::move(face);
    return raw;
}

size_t textLength(const char* text, int32_t length) {
    return length >= 0 ? static_cast<size_t>(length) : std::strlen(text);
}

// The pen's advance of every character, as the other desktops lay text out:
// whole pixels a character, so that n letters of a fixed-pitch face are n
// times one letter, and the picture is drawn at exactly these advances.
std::vector<INT> advances(SharedFace* face, const std::wstring& wide) {
    std::vector<INT> out(wide.size(), 0);
    HGDIOBJ old = SelectObject(dc(), face->measure != nullptr ? face->measure : face->font);
    for (size_t i = 0; i < wide.size(); ++i) {
        INT width = 0;
        if (GetCharWidth32W(dc(), wide[i], wide[i], &width)) {
            out[i] = width;
        }
    }
    SelectObject(dc(), old);
    return out;
}

int32_t measure(SharedFace* face, const std::wstring& wide) {
    int32_t width = 0;
    for (INT advance : advances(face, wide)) {
        width += advance;
    }
    return width;
}

const CachedLine* renderLine(SharedFace* face, const char* text, size_t length) {
    std::string key(text, length);
    auto known = face->lines.find(key);
    if (known != face->lines.end()) {
        return &known->second;
    }
    if (face->lines.size() >= LINE_CACHE_LIMIT) {
        face->lines.clear();
    }
    CachedLine line;
    const std::wstring wide = win32Widen(text, length);
    const std::vector<INT> steps = advances(face, wide);
    int32_t width = 0;
    for (INT step : steps) {
        width += step;
    }
    if (width > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -face->cellHeight; // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr || bits == nullptr) {
            return nullptr;
        }
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(face->cellHeight);
        std::memset(bits, 0, pixels * 4);
        HGDIOBJ oldBitmap = SelectObject(dc(), bitmap);
        HGDIOBJ oldFont = SelectObject(dc(), face->font);
        SetBkMode(dc(), TRANSPARENT);
        SetTextColor(dc(), RGB(255, 255, 255));
        SetTextAlign(dc(), TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        ExtTextOutW(dc(), 0, face->baseline, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), steps.data());
        GdiFlush();
        line.width = width;
        line.coverage.resize(pixels);
        const uint32_t* source = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < pixels; ++i) {
            line.coverage[i] = static_cast<uint8_t>((source[i] >> 8) & 0xFF); // the green channel
        }
        SelectObject(dc(), oldFont);
        SelectObject(dc(), oldBitmap);
        DeleteObject(bitmap);
    }
    auto placed = face->lines.emplace(std::move(key), std::move(line));
    return &placed.first->second;
}

} // namespace

struct PlatformFont {
    SharedFace* face = nullptr;
};

PlatformFont* platformFontCreate(const char* faceName, int32_t height, int32_t weight) {
    if (rasterEnded || height <= 0 || height > 1024 || dc() == nullptr) {
        return nullptr;
    }
    std::wstring chosen;
    if (!chooseFace(win32Widen(faceName), &chosen)) {
        return nullptr;
    }
    SharedFace* face = openFace(chosen, height, weight >= 700);
    if (face == nullptr) {
        return nullptr;
    }
    ++face->references;
    PlatformFont* font = new PlatformFont;
    font->face = face;
    return font;
}

void platformFontDestroy(PlatformFont* font) {
    if (font == nullptr) {
        return;
    }
    if (font->face != nullptr && !rasterEnded) {
        --font->face->references;
    }
    delete font;
}

int32_t platformTextWidth(PlatformFont* font, const char* text, int32_t length) {
    if (rasterEnded || font == nullptr || font->face == nullptr || text == nullptr) {
        return 0;
    }
    SharedFace* face = font->face;
    std::string key(text, textLength(text, length));
    auto known = face->widths.find(key);
    if (known != face->widths.end()) {
        return known->second;
    }
    const int32_t width = measure(face, win32Widen(key.data(), key.size()));
    if (face->widths.size() >= WIDTH_CACHE_LIMIT) {
        face->widths.clear();
    }
    face->widths.emplace(std::move(key), width);
    return width;
}

int platformTextRender(PlatformFont* font, const char* text, int32_t length, PlatformTextMask* mask) {
    if (mask == nullptr) {
        return 0;
    }
    *mask = PlatformTextMask{};
    if (rasterEnded || font == nullptr || font->face == nullptr || text == nullptr) {
        return 0;
    }
    SharedFace* face = font->face;
    const CachedLine* line = renderLine(face, text, textLength(text, length));
    if (line == nullptr) {
        return 0;
    }
    textMaskFromLine(line->width, face->cellHeight, line->coverage, mask);
    return 1;
}

int32_t textFontCellHeight(const PlatformFont* font) {
    return font != nullptr && font->face != nullptr ? font->face->cellHeight : 0;
}

// The face, and its own heavy style where it has one (GDI keeps them under one name).
std::string textFontFile(const PlatformFont* font) {
    if (font == nullptr || font->face == nullptr) {
        return std::string();
    }
    const bool ownHeavy = font->face->heavy && !font->face->syntheticBold;
    return win32Utf8(font->face->faceName) + (ownHeavy ? " (bold)" : "");
}

// GDI makes the heavy weight itself where the face has none.
bool textFontSyntheticBold(const PlatformFont* font) {
    return font != nullptr && font->face != nullptr && font->face->syntheticBold;
}

void textRasterShutdown() {
    for (auto it = faces.begin(); it != faces.end();) {
        if (it->second->references <= 0) {
            closeFace(*it->second);
            it = faces.erase(it);
        } else {
            ++it;
        }
    }
    chosenFaces.clear();
}
