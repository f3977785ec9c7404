// Surfaces: the 24-bit off-screen pictures every scene composes on, their
// pixel operations, the two copies, presenting to the window, and one-line
// Shift-JIS text drawn as coverage through the platform's rasteriser.

#include "graphics/surface.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// "ＭＳ ゴシック" in Shift-JIS: the gothic face the game's text is set in.
constexpr char FONT_FACE[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr int32_t FONT_WEIGHT = 900;

inline size_t pixelOffset(const Surface* s, int32_t x, int32_t y) {
    return (static_cast<size_t>(s->height - 1 - y) * static_cast<size_t>(s->stride) + static_cast<size_t>(x)) * 3;
}

inline uint8_t* rowAt(const Surface* s, int32_t y) {
    return s->pixels + static_cast<size_t>(s->height - 1 - y) * static_cast<size_t>(s->stride) * 3;
}

inline bool inside(const Surface* s, int32_t x, int32_t y) {
    return x >= 0 && x < s->width && y >= 0 && y < s->height;
}

// Lead bytes of two-byte Shift-JIS characters (CP932).
inline bool isLeadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Length in bytes of the character starting at text[i] (a lead byte at the very
// end of the text stands alone).
inline int32_t charLength(const char* text, int32_t i, int32_t length) {
    if (isLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length && text[i + 1] != '\0') {
        return 2;
    }
    return 1;
}

// The bytes of the first line of text inside a box `boxWidth` pixels wide:
// everything up to a line feed when it fits, else the longest part that ends
// at a word break (after a space, or between two two-byte characters), else as
// many characters as fit (at least one), as the system's word-wrapping draws it.
int32_t firstLineLength(PlatformFont* font, const char* text, int32_t length, int32_t boxWidth) {
    int32_t lineEnd = 0;
    while (lineEnd < length && text[lineEnd] != '\n' && text[lineEnd] != '\r') {
        ++lineEnd;
    }
    if (lineEnd == 0 || platformTextWidth(font, text, lineEnd) <= boxWidth) {
        return lineEnd;
    }
    int32_t bestBreak = 0; // longest prefix ending at a break that fits
    int32_t bestChars = 0; // longest prefix of whole characters that fits
    int32_t i = 0;
    while (i < lineEnd) {
        const int32_t n = charLength(text, i, lineEnd);
        const int32_t next = i + n;
        const bool fits = platformTextWidth(font, text, next) <= boxWidth;
        if (fits) {
            bestChars = next;
        }
        // A break lies after a space, and between two two-byte characters.
        const bool spaceBreak = text[i] == ' ';
        const bool wideBreak = n == 2 && next < lineEnd && charLength(text, next, lineEnd) == 2;
        if (spaceBreak) {
            // Trailing spaces at a break may hang past the box edge.
            bestBreak = next;
        } else if (wideBreak && fits) {
            bestBreak = next;
        }
        if (!fits && !spaceBreak) {
            break;
        }
        i = next;
    }
    if (bestBreak > 0) {
        return bestBreak;
    }
    return bestChars > 0 ? bestChars : charLength(text, 0, lineEnd);
}

} // namespace

Surface* surfaceCreate(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    const int64_t stride = (static_cast<int64_t>(width) + 3) / 4 * 4;
    // Both are below 2^31, so their product fits; anything near it is no picture.
    const int64_t pixels = stride * height;
    if (stride > INT32_MAX || pixels > (int64_t{1} << 36)) {
        return nullptr;
    }
    const int64_t bytes = pixels * 3;
    auto* surface = static_cast<Surface*>(std::calloc(1, sizeof(Surface)));
    if (surface == nullptr) {
        return nullptr;
    }
    // The store starts black: scenes rely on a picture that failed to load
    // leaving its surface black.
    surface->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (surface->pixels == nullptr) {
        std::free(surface);
        return nullptr;
    }
    surface->stride = static_cast<int32_t>(stride);
    surface->width = width;
    surface->height = height;
    return surface;
}

void surfaceDestroy(Surface* surface) {
    if (surface == nullptr) {
        return;
    }
    // A font still held would otherwise be lost with the record.
    surfaceReleaseFont(surface);
    std::free(surface->pixels);
    std::free(surface);
}

void surfaceClear(Surface* surface) {
    if (surface == nullptr) {
        return;
    }
    std::memset(surface->pixels, 0, static_cast<size_t>(surface->stride) * static_cast<size_t>(surface->height) * 3);
}

int32_t surfaceGetChannel(const Surface* surface, int32_t x, int32_t y, int32_t channel) {
    if (surface == nullptr || !inside(surface, x, y)) {
        return -1;
    }
    int32_t byte;
    switch (channel) {
    case 'b': byte = 0; break;
    case 'g': byte = 1; break;
    case 'r': byte = 2; break;
    default: return -1;
    }
    return surface->pixels[pixelOffset(surface, x, y) + static_cast<size_t>(byte)];
}

int surfacePutPixel(Surface* surface, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
    if (surface == nullptr || !inside(surface, x, y)) {
        return 0;
    }
    uint8_t* p = surface->pixels + pixelOffset(surface, x, y);
    p[0] = static_cast<uint8_t>(blue);
    p[1] = static_cast<uint8_t>(green);
    p[2] = static_cast<uint8_t>(red);
    return 1;
}

int surfaceFillRect(Surface* surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t red,
                    int32_t green, int32_t blue) {
    if (surface == nullptr || x >= surface->width || y >= surface->height || x < 0 || y < 0) {
        return 0;
    }
    if (static_cast<int64_t>(x) + w > surface->width) {
        w = surface->width - x;
    }
    if (static_cast<int64_t>(y) + h > surface->height) {
        h = surface->height - y;
    }
    if (w <= 0 || h <= 0) {
        return 1;
    }
    const uint8_t colour[3] = {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)};
    for (int32_t j = y; j < y + h; ++j) {
        uint8_t* p = rowAt(surface, j) + static_cast<size_t>(x) * 3;
        for (int32_t i = 0; i < w; ++i, p += 3) {
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
        }
    }
    return 1;
}

void surfaceCopy(Surface* destination, const Surface* source, int32_t dx, int32_t dy, int32_t sx,
                 int32_t sy, int32_t w, int32_t h) {
    if (destination == nullptr || source == nullptr || w <= 0 || h <= 0) {
        return;
    }
    // Clipped to both stores, which are `stride` pixels wide, the way a blit
    // between two device-independent bitmaps clips: the spare columns beyond
    // `width` may be reached, memory outside the stores never is.
    int64_t x0 = 0;
    int64_t x1 = w;
    int64_t y0 = 0;
    int64_t y1 = h;
    x0 = std::max({x0, -static_cast<int64_t>(dx), -static_cast<int64_t>(sx)});
    y0 = std::max({y0, -static_cast<int64_t>(dy), -static_cast<int64_t>(sy)});
    x1 = std::min({x1, static_cast<int64_t>(destination->stride) - dx, static_cast<int64_t>(source->stride) - sx});
    y1 = std::min({y1, static_cast<int64_t>(destination->height) - dy, static_cast<int64_t>(source->height) - sy});
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(x1 - x0) * 3;
    auto copyRow = [&](int64_t i) {
        uint8_t* to = rowAt(destination, static_cast<int32_t>(dy + i)) + static_cast<size_t>(dx + x0) * 3;
        const uint8_t* from = rowAt(source, static_cast<int32_t>(sy + i)) + static_cast<size_t>(sx + x0) * 3;
        std::memmove(to, from, rowBytes);
    };
    // Within one surface the rows go in the order that never overwrites a row
    // before it has been read.
    if (destination == source && dy > sy) {
        for (int64_t i = y1 - 1; i >= y0; --i) {
            copyRow(i);
        }
    } else {
        for (int64_t i = y0; i < y1; ++i) {
            copyRow(i);
        }
    }
}

void surfaceCopyKeyed(Surface* destination, const Surface* source, int32_t dx, int32_t dy,
                      int32_t sx, int32_t sy, int32_t w, int32_t h) {
    if (destination == nullptr || source == nullptr) {
        return;
    }
    if (dx >= destination->width || dy >= destination->height || sx >= source->width ||
        sy >= source->height || dx < 0 || dy < 0 || sx < 0 || sy < 0) {
        return;
    }
    w = std::min({w, destination->width - dx, source->width - sx});
    h = std::min({h, destination->height - dy, source->height - sy});
    if (w <= 0 || h <= 0) {
        return;
    }
    const uint8_t* keyPixel = rowAt(source, sy) + static_cast<size_t>(sx) * 3;
    const uint8_t key[3] = {keyPixel[0], keyPixel[1], keyPixel[2]};
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* from = rowAt(source, sy + i) + static_cast<size_t>(sx) * 3;
        uint8_t* to = rowAt(destination, dy + i) + static_cast<size_t>(dx) * 3;
        for (int32_t j = 0; j < w; ++j, from += 3, to += 3) {
            if (from[0] == key[0] && from[1] == key[1] && from[2] == key[2]) {
                continue;
            }
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

void surfaceBlitToDc(const Surface* surface, int32_t /*x*/, int32_t /*y*/) {
    // The window shows one picture at its top-left corner; the game always
    // paints the whole current screen there.
    if (surface == nullptr) {
        return;
    }
    platformPresent(surface->pixels, surface->width, surface->height, surface->stride * 3);
}

void surfaceSetFont(Surface* surface, int32_t height) {
    if (surface == nullptr) {
        return;
    }
    // A second font replaces the first instead of leaking it.
    surfaceReleaseFont(surface);
    surface->font = platformFontCreate(FONT_FACE, height, FONT_WEIGHT);
    surface->textHeight = height;
    surface->textRed = 0;
    surface->textGreen = 0;
    surface->textBlue = 0;
}

void surfaceReleaseFont(Surface* surface) {
    if (surface == nullptr || surface->font == nullptr) {
        return;
    }
    platformFontDestroy(surface->font);
    surface->font = nullptr;
}

void surfaceSetTextColor(Surface* surface, int32_t red, int32_t green, int32_t blue) {
    if (surface == nullptr) {
        return;
    }
    surface->textRed = static_cast<uint8_t>(red);
    surface->textGreen = static_cast<uint8_t>(green);
    surface->textBlue = static_cast<uint8_t>(blue);
}

void surfaceDrawText(Surface* surface, const char* text, int32_t x, int32_t y, int32_t w) {
    if (surface == nullptr || text == nullptr || surface->font == nullptr || surface->textHeight <= 0) {
        return;
    }
    const int64_t right = w < 0 ? surface->width : static_cast<int64_t>(x) + w;
    const int64_t bottom = static_cast<int64_t>(y) + surface->textHeight;
    // The part of the box that lies on the surface; nothing shows outside it.
    const int64_t clipLeft = std::max<int64_t>(x, 0);
    const int64_t clipTop = std::max<int64_t>(y, 0);
    const int64_t clipRight = std::min<int64_t>(right, surface->width);
    const int64_t clipBottom = std::min<int64_t>(bottom, surface->height);
    if (clipLeft >= clipRight || clipTop >= clipBottom) {
        return;
    }
    const size_t fullLength = std::strlen(text);
    const int32_t length = static_cast<int32_t>(std::min<size_t>(fullLength, INT32_MAX));
    const int64_t boxWidth = right - x;
    const int32_t lineLength =
        firstLineLength(surface->font, text, length, static_cast<int32_t>(std::clamp<int64_t>(boxWidth, 0, INT32_MAX)));
    if (lineLength <= 0) {
        return;
    }
    PlatformTextMask mask;
    if (platformTextRender(surface->font, text, lineLength, &mask) != 1 || mask.coverage == nullptr) {
        platformTextMaskFree(&mask);
        return;
    }
    const int64_t maskLeft = std::max<int64_t>(clipLeft, x);
    const int64_t maskRight = std::min<int64_t>(clipRight, static_cast<int64_t>(x) + mask.width);
    const int64_t maskBottom = std::min<int64_t>(clipBottom, static_cast<int64_t>(y) + mask.height);
    const uint32_t colour[3] = {surface->textBlue, surface->textGreen, surface->textRed};
    for (int64_t py = clipTop; py < maskBottom; ++py) {
        const uint8_t* cover = mask.coverage + static_cast<size_t>(py - y) * static_cast<size_t>(mask.pitch);
        uint8_t* row = rowAt(surface, static_cast<int32_t>(py));
        for (int64_t px = maskLeft; px < maskRight; ++px) {
            const uint32_t a = cover[px - x];
            if (a == 0) {
                continue;
            }
            uint8_t* p = row + static_cast<size_t>(px) * 3;
            if (a == 255) {
                p[0] = static_cast<uint8_t>(colour[0]);
                p[1] = static_cast<uint8_t>(colour[1]);
                p[2] = static_cast<uint8_t>(colour[2]);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<uint8_t>((p[c] * (255 - a) + colour[c] * a + 127) / 255);
            }
        }
    }
    platformTextMaskFree(&mask);
}
