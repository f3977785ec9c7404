// Fonts and text on Windows: the face the game asks for through GDI, rendered
// in grey-scale anti-aliasing into coverage masks of one cell height, every
// character in cells of exactly half the cell height a byte (a 20-pixel cell
// gives 10 and 20 pixels, a 16-pixel cell 8 and 16). When the face is missing,
// the Japanese gothic shipped beside the game (in "fonts\") is loaded
// privately for this process. MS Gothic and IPAGothic have no bold of their
// own: the game's heavy weight is then made here, without GDI's bold, which
// widens every advance. Rendered lines are cached, because the battle screen
// redraws its text on every key.
#include "platform/common/text_raster.h"
#include "platform/common/text_cell.h"
#include "platform/common/text_face.h"
#include "platform/common/text_line_cache.h"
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

// Japanese gothic faces tried in turn when the asked face is not installed:
// the desktop's own, then the faces shipped in the game's "fonts" folder.
const wchar_t* const FALLBACK_FACES[] = {L"MS Gothic", L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF",
                                         L"Noto Sans Mono CJK JP", L"MigMix 1M", L"IPAGothic"};

struct SharedFace : TextFace {
    HFONT font = nullptr;
    std::wstring faceName;
    int32_t half = 0;     // the advance of a half-width character
    int32_t em = 0;       // the em height the face is drawn at
    bool checked = false; // drawn once and found to show ink
    bool heavy = false;
};

void closeFace(SharedFace& face) {
    DeleteObject(face.font);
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
// What a face must have to draw the game's text at all: a letter, a kana, a kanji.
const wchar_t JAPANESE_PROBES[] = L"a\x3042\x6F22";

// The probes' ink at an em height (rows above and below the baseline), and
// whether the face's own advances fit the cell's: a half-width letter at
// most half the cell, a full-width kana at most the whole cell (the text is
// laid out at exactly those widths whatever the face rounds to). Whether the
// ink fits the cell's rows is the shared sizing's to tell (text_cell.h).
bool inkAt(const std::wstring& faceName, int32_t em, int32_t cellHeight, int32_t* above, int32_t* below) {
    *above = 0;
    *below = 0;
    HFONT font = createFont(faceName, em, false);
    if (font == nullptr) {
        return false;
    }
    HGDIOBJ old = SelectObject(dc(), font);
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (const wchar_t* c = CELL_PROBES; *c != 0; ++c) {
        GLYPHMETRICS metrics{};
        if (GetGlyphOutlineW(dc(), *c, GGO_METRICS, &metrics, 0, nullptr, &identity) == GDI_ERROR) {
            continue;
        }
        *above = std::max<int32_t>(*above, metrics.gmptGlyphOrigin.y);
        *below = std::max<int32_t>(*below, static_cast<int32_t>(metrics.gmBlackBoxY) - metrics.gmptGlyphOrigin.y);
    }
    INT letter = 0;
    INT kana = 0;
    GetCharWidth32W(dc(), L'a', L'a', &letter);
    GetCharWidth32W(dc(), 0x3042, 0x3042, &kana);
    SelectObject(dc(), old);
    DeleteObject(font);
    const int32_t half = cellHeight / 2;
    return letter > 0 && kana > 0 && letter <= half && kana <= 2 * half;
}

// Whether every probe has a glyph of its own in the face (not the face's
// empty box): a face that lacks kana or kanji cannot draw the game's text.
bool coversJapanese(HFONT font) {
    HGDIOBJ old = SelectObject(dc(), font);
    WORD glyphs[sizeof JAPANESE_PROBES / sizeof JAPANESE_PROBES[0]] = {};
    const int count = static_cast<int>(wcslen(JAPANESE_PROBES));
    const DWORD done = GetGlyphIndicesW(dc(), JAPANESE_PROBES, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc(), old);
    if (done == GDI_ERROR) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (glyphs[i] == 0xFFFF) {
            return false;
        }
    }
    return true;
}

int CALLBACK noteHeavyStyle(const LOGFONTW* style, const TEXTMETRICW* metrics, DWORD type, LPARAM heavy) {
    // A TrueType face lists its styles; a bold that GDI would make itself is
    // not among them.
    if (style->lfWeight >= FW_BOLD && (type & TRUETYPE_FONTTYPE) != 0 &&
        (reinterpret_cast<const NEWTEXTMETRICW*>(metrics)->ntmFlags & NTM_BOLD) != 0) {
        *reinterpret_cast<bool*>(heavy) = true;
    }
    return 1;
}

// Whether the face has a heavy style of its own that keeps the plain
// advances: else the game's bold is made here, from the plain face.
bool hasOwnHeavyStyle(const std::wstring& faceName, int32_t em) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, faceName.c_str(), LF_FACESIZE - 1);
    bool heavy = false;
    EnumFontFamiliesExW(dc(), &wanted, noteHeavyStyle, reinterpret_cast<LPARAM>(&heavy), 0);
    if (!heavy) {
        return false;
    }
    // GDI widens every advance of a bold it makes; a real bold of a
    // fixed-pitch gothic keeps them.
    INT plain[2] = {0, 0};
    INT bold[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        HFONT font = createFont(faceName, em, pass == 1);
        if (font == nullptr) {
            return false;
        }
        HGDIOBJ old = SelectObject(dc(), font);
        INT* out = pass == 0 ? plain : bold;
        GetCharWidth32W(dc(), L'a', L'a', &out[0]);
        GetCharWidth32W(dc(), 0x3042, 0x3042, &out[1]);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc(), &metrics);
        SelectObject(dc(), old);
        DeleteObject(font);
        if (pass == 1 && (metrics.tmWeight < FW_BOLD || metrics.tmOverhang != 0)) {
            return false;
        }
    }
    return plain[0] == bold[0] && plain[1] == bold[1];
}

// One character of a line: its UTF-16 units and the cells it takes.
struct Cell {
    std::wstring units;
    int32_t advance = 0;
};

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The game counts its text in bytes, as Japanese Windows lays out its
// gothic: a one-byte character takes half the cell, a two-byte one the whole
// cell. A byte that is no character (shown as the replacement mark) takes
// the half cell of its one byte. Text ends at a NUL.
std::vector<Cell> cellsOf(const char* text, size_t length, int32_t half) {
    std::vector<Cell> cells;
    size_t i = 0;
    while (i < length && text[i] != '\0') {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t bytes = 1;
        if (isLeadByte(c) && i + 1 < length && isTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            bytes = 2;
        }
        Cell cell;
        cell.units = win32Widen(text + i, bytes);
        cell.advance = static_cast<int32_t>(bytes) * half;
        cells.push_back(std::move(cell));
        i += bytes;
    }
    return cells;
}

// The game's bold where the face has none: the plain face drawn twice, one
// pixel apart, inside the same advances (the two layers of ink over each
// other, as painting twice lays them). A pixel of background with ink on
// both sides (a one-pixel counter of a narrow m, w, M or W, the gap between
// the dots of an ellipsis) is kept open, so that strokes do not join into a
// block. The plain face's stems are under two pixels wide at these sizes and
// never quite cover a pixel: ink of seven eighths and more is taken as full,
// so that the stems show in the text's own colour.
void emboldenCoverage(std::vector<uint8_t>& coverage, int32_t width, int32_t height) {
    const uint8_t INK = 128;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::copy(line, line + width, row.begin());
        for (int32_t x = 0; x < width; ++x) {
            uint32_t ink = row[x];
            if (x > 0 && row[x - 1] > 0) {
                const bool openCounter = row[x] < INK && row[x - 1] >= INK && x + 1 < width && row[x + 1] >= INK;
                if (!openCounter) {
                    ink = 255 - (255 - ink) * (255 - row[x - 1]) / 255;
                }
            }
            line[x] = static_cast<uint8_t>(std::min<uint32_t>(255, ink * 8 / 7));
        }
    }
}

// The em height whose ink fits the cell and whose advances fit the cell's
// half and whole widths, largest first from the cell height, so that a
// face made to the cell (MS Gothic, IPAGothic) is drawn at the cell height.
SharedFace* openFace(const std::wstring& faceName, int32_t cellHeight, bool heavy) {
    FaceKey key{faceName, cellHeight, heavy};
    auto known = faces.find(key);
    if (known != faces.end()) {
        return known->second.get();
    }
    if (cellHeight < 2) {
        return nullptr;
    }
    int32_t em = 0;
    int32_t baseline = 0;
    const auto measureAt = [&](int32_t size, int32_t* above, int32_t* below) {
        return inkAt(faceName, size, cellHeight, above, below);
    };
    if (!textSizeToCell(cellHeight, measureAt, &em, &baseline)) {
        return nullptr;
    }
    const bool ownHeavy = heavy && hasOwnHeavyStyle(faceName, em);
    HFONT font = createFont(faceName, em, ownHeavy);
    if (font == nullptr) {
        return nullptr;
    }
    if (!coversJapanese(font)) {
        DeleteObject(font);
        return nullptr;
    }
    auto face = std::make_unique<SharedFace>();
    face->font = font;
    face->faceName = faceName;
    face->cellHeight = cellHeight;
    face->half = cellHeight / 2;
    face->em = em;
    face->baseline = baseline;
    face->heavy = heavy;
    face->syntheticBold = heavy && !ownHeavy;
    SharedFace* raw = face.get();
    faces[key] = std::move(face);
    return raw;
}

int32_t measure(SharedFace* face, const char* text, size_t length) {
    int32_t width = 0;
    for (const Cell& cell : cellsOf(text, length, face->half)) {
        width += cell.advance;
    }
    return width;
}

// Draws one character at twice the face's size into a scratch picture and
// puts it, halved, into the line's picture (32-bit, `width` x `rows`) at
// column x, with the line's baseline `margin` rows down.
void drawDoubled(SharedFace* face, const Cell& c, int32_t x, int32_t margin, int32_t width, int32_t rows,
                 uint32_t* line) {
    HFONT big = createFont(face->faceName, face->em * 2, false);
    if (big == nullptr) {
        return;
    }
    HDC scratchDc = CreateCompatibleDC(dc());
    const int32_t w = c.advance * 2;
    const int32_t h = rows * 2;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = scratchDc != nullptr ? CreateDIBSection(scratchDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                                          : nullptr;
    if (bitmap != nullptr && bits != nullptr) {
        std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
        HGDIOBJ oldBitmap = SelectObject(scratchDc, bitmap);
        HGDIOBJ oldFont = SelectObject(scratchDc, big);
        SetBkMode(scratchDc, TRANSPARENT);
        SetTextColor(scratchDc, RGB(255, 255, 255));
        SetTextAlign(scratchDc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        SIZE own{0, 0};
        GetTextExtentPoint32W(scratchDc, c.units.c_str(), static_cast<int>(c.units.size()), &own);
        const int32_t offset = own.cx > 0 && own.cx < w ? (w - own.cx) / 2 : 0;
        ExtTextOutW(scratchDc, offset, 2 * (margin + face->baseline), 0, nullptr, c.units.c_str(),
                    static_cast<UINT>(c.units.size()), nullptr);
        GdiFlush();
        const uint32_t* big32 = static_cast<const uint32_t*>(bits);
        for (int32_t py = 0; py < rows; ++py) {
            for (int32_t px = 0; px < c.advance; ++px) {
                uint32_t most = 0;
                for (int32_t d = 0; d < 4; ++d) {
                    most = std::max(most, (big32[static_cast<size_t>(2 * py + d / 2) * w + 2 * px + d % 2] >> 8) & 0xFF);
                }
                line[static_cast<size_t>(py) * width + x + px] = most << 8;
            }
        }
        SelectObject(scratchDc, oldFont);
        SelectObject(scratchDc, oldBitmap);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    if (scratchDc != nullptr) {
        DeleteDC(scratchDc);
    }
    DeleteObject(big);
}

// Each character drawn in its own cells, centred there when the face's own
// advance is narrower. The line is drawn with spare rows above and below the
// cell: the cell is sized for letters, digits and kana, and a few marks ("_"
// in most gothics) reach below it; such a character is moved just inside the
// cell instead of cut off.
bool drawLine(SharedFace* face, const std::vector<Cell>& cells, int32_t width, std::vector<uint8_t>* coverage) {
    const int32_t cell = face->cellHeight;
    const int32_t margin = cell / 2;
    const int32_t rows = cell + 2 * margin;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        return false;
    }
    const size_t drawn = static_cast<size_t>(width) * static_cast<size_t>(rows);
    std::memset(bits, 0, drawn * 4);
    HGDIOBJ oldBitmap = SelectObject(dc(), bitmap);
    HGDIOBJ oldFont = SelectObject(dc(), face->font);
    SetBkMode(dc(), TRANSPARENT);
    SetTextColor(dc(), RGB(255, 255, 255));
    SetTextAlign(dc(), TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    int32_t x = 0;
    for (const Cell& c : cells) {
        SIZE own{0, 0};
        GetTextExtentPoint32W(dc(), c.units.c_str(), static_cast<int>(c.units.size()), &own);
        const int32_t offset = own.cx > 0 && own.cx < c.advance ? (c.advance - own.cx) / 2 : 0;
        ExtTextOutW(dc(), x + offset, margin + face->baseline, 0, nullptr, c.units.c_str(),
                    static_cast<UINT>(c.units.size()), nullptr);
        x += c.advance;
    }
    GdiFlush();
    uint32_t* source = static_cast<uint32_t*>(bits);
    auto at = [&](int32_t px, int32_t py) {
        return static_cast<uint8_t>((source[static_cast<size_t>(py) * width + px] >> 8) & 0xFF); // green
    };
    const uint8_t VISIBLE = 64;
    // A mark too thin for the size (IPAGothic's "_" at 16 and 20 pixels,
    // which the rasteriser drops whole) is drawn at twice the size and
    // halved, each pixel as inked as the most inked of its four.
    x = 0;
    for (const Cell& c : cells) {
        bool empty = c.units != L" " && c.units != L"\x3000";
        for (int32_t py = 0; py < rows && empty; ++py) {
            for (int32_t px = x; px < x + c.advance && empty; ++px) {
                empty = at(px, py) < VISIBLE;
            }
        }
        if (empty) {
            drawDoubled(face, c, x, margin, width, rows, source);
        }
        x += c.advance;
    }
    coverage->assign(static_cast<size_t>(width) * static_cast<size_t>(cell), 0);
    x = 0;
    for (const Cell& c : cells) {
        int32_t top = rows;
        int32_t bottom = -1;
        for (int32_t py = 0; py < rows; ++py) {
            for (int32_t px = x; px < x + c.advance; ++px) {
                if (at(px, py) >= VISIBLE) {
                    top = std::min(top, py);
                    bottom = std::max(bottom, py);
                }
            }
        }
        int32_t shift = 0; // rows the character moves down
        if (bottom >= margin + cell) {
            shift = std::max(margin + cell - 1 - bottom, margin - top);
        } else if (bottom >= 0 && top < margin) {
            shift = std::min(margin - top, margin + cell - 1 - bottom);
        }
        for (int32_t y = 0; y < cell; ++y) {
            const int32_t py = y + margin - shift;
            if (py < 0 || py >= rows) {
                continue;
            }
            for (int32_t px = x; px < x + c.advance; ++px) {
                (*coverage)[static_cast<size_t>(y) * width + px] = at(px, py);
            }
        }
        x += c.advance;
    }
    SelectObject(dc(), oldFont);
    SelectObject(dc(), oldBitmap);
    DeleteObject(bitmap);
    if (face->syntheticBold) {
        emboldenCoverage(*coverage, width, cell);
    }
    return true;
}

const TextLine* renderLine(SharedFace* face, const char* text, size_t length) {
    std::string key(text, length);
    const TextLine* known = textLineCacheFind(face->lines, key);
    if (known != nullptr) {
        return known;
    }
    TextLine line;
    const std::vector<Cell> cells = cellsOf(text, length, face->half);
    for (const Cell& cell : cells) {
        line.width += cell.advance;
    }
    if (line.width > 0 && !drawLine(face, cells, line.width, &line.coverage)) {
        return nullptr;
    }
    return textLineCacheStore(&face->lines, std::move(key), std::move(line));
}

// Whether the face draws the game's text at all: a letter and a kana with
// ink in them. A face that would show nothing is no font for the game.
bool drawsInk(SharedFace* face) {
    const char probe[] = "a\x82\xA0"; // a, あ
    const TextLine* line = renderLine(face, probe, 3);
    if (line == nullptr || line->width != 3 * face->half) {
        return false;
    }
    const int32_t h = face->cellHeight;
    for (int32_t from : {0, face->half}) {
        const int32_t to = from == 0 ? face->half : line->width;
        uint8_t most = 0;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = from; x < to; ++x) {
                most = std::max(most, line->coverage[static_cast<size_t>(y) * line->width + x]);
            }
        }
        if (most < 160) {
            return false;
        }
    }
    return true;
}

} // namespace

SharedFace* faceOf(const PlatformFont* font) { return static_cast<SharedFace*>(textFontFace(font)); }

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
    if (!face->checked) {
        if (!drawsInk(face)) {
            return nullptr;
        }
        face->checked = true;
    }
    return textFontOver(face);
}

bool textRasterGone() { return rasterEnded; }

int32_t textFaceMeasure(TextFace* face, const std::string& line) {
    return measure(static_cast<SharedFace*>(face), line.data(), line.size());
}

const TextLine* textFaceRender(TextFace* face, const std::string& line) {
    return renderLine(static_cast<SharedFace*>(face), line.data(), line.size());
}

// The face, and its own heavy style where it has one (GDI keeps them under one name).
std::string textFontFile(const PlatformFont* font) {
    const SharedFace* face = faceOf(font);
    if (face == nullptr) {
        return std::string();
    }
    const bool ownHeavy = face->heavy && !face->syntheticBold;
    return win32Utf8(face->faceName) + (ownHeavy ? " (bold)" : "");
}

void textRasterShutdown() {
    textFacesCloseUnused(faces, closeFace);
    chosenFaces.clear();
}
