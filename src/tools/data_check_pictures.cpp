// Pictures for the data checker (see data_check_pictures.h): the bitmap
// format, the key colours, and the contrast of white narration over a
// background, measured where the event scene would draw the text.

#include "tools/data_check_pictures.h"

#include "graphics/surface.h"
#include "scenes/event.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace datacheck {

namespace {

// Assembles the value byte by byte, low byte first, so the result depends neither on the machine's
// byte order nor on alignment. Each byte goes through uint8_t because char may be signed, and 0x80
// would otherwise spread its sign over the upper bits. The caller must know that at + 3 lies
// inside the string.
uint32_t little32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) | (uint32_t(uint8_t(b[at + 2])) << 16) |
           (uint32_t(uint8_t(b[at + 3])) << 24);
}
uint32_t little16(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8);
}

} // namespace

// Runs its format tests in a fixed order and returns at the first failure, so `problem` holds one
// message and later tests can rely on earlier ones. The key flags are worked out last and stay
// false for a bitmap with a problem. `readable` is set in each case; soundness is told by an empty
// `problem`.
PictureInfo inspectPicture(const std::string& bytes) {
    PictureInfo info;
    info.readable = true;
    char buffer[160];
    // 54 is the 14-byte file header plus the 40-byte info header. Testing the size first keeps the
    // two letter tests and the header reads below, which reach byte 33, inside the string.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        info.problem = "not a BM bitmap";
        return info;
    }
    info.width = int32_t(little32(bytes, 18));
    info.height = int32_t(little32(bytes, 22));
    uint32_t offset = little32(bytes, 10);
    uint32_t headerSize = little32(bytes, 14);
    uint32_t planes = little16(bytes, 26);
    uint32_t bits = little16(bytes, 28);
    uint32_t compression = little32(bytes, 30);
    if (bits != 24 || compression != 0) {
        std::snprintf(buffer, sizeof buffer, "bitmap is %u-bit with compression %u, the game reads only 24-bit uncompressed",
                      bits, compression);
        info.problem = buffer;
        return info;
    }
    if (offset != 54 || headerSize != 40 || planes != 1) {
        std::snprintf(buffer, sizeof buffer,
                      "wrong bitmap header (pixel offset %u, info header %u bytes, %u planes; the game needs 54, 40, 1)",
                      offset, headerSize, planes);
        info.problem = buffer;
        return info;
    }
    // A negative height is how BMP marks rows stored top-down, and it is refused here with zero
    // sizes. The upper bound also keeps the size arithmetic below small: at most 12288 bytes a row
    // times 4096 rows.
    if (info.width <= 0 || info.height <= 0 || info.width > 4096 || info.height > 4096) {
        std::snprintf(buffer, sizeof buffer, "bitmap size %d x %d cannot be drawn (rows must be stored bottom-up)",
                      info.width, info.height);
        info.problem = buffer;
        return info;
    }
    // Rows are padded to a multiple of four bytes. A width of 315 gives 945 bytes, 945 % 4 is 1,
    // so 3 are added for 948; a width of 640 gives 1920, and the outer % 4 turns the padding of 4
    // into 0.
    size_t row = size_t(info.width) * 3 + (4 - (size_t(info.width) * 3) % 4) % 4;
    // For 640 x 480 this is 54 + 1920 * 480 = 921654 bytes. Longer data passes, since bytes after
    // the last row are not looked at.
    size_t needed = 54 + row * size_t(info.height);
    if (bytes.size() < needed) {
        std::snprintf(buffer, sizeof buffer, "pixel data ends early (%zu of %zu bytes)", bytes.size(), needed);
        info.problem = buffer;
        return info;
    }
    // Rows count in stored order, so row 0 is the bottom of the picture and row height - 1 the
    // top.
    auto pixel = [&](int32_t storedRow, int32_t column) { return bytes.data() + 54 + row * storedRow + 3 * column; };
    // The two candidate key pixels are the bottom-left one, which comes first in the file, and the
    // top-left one, which begins the last stored row. In a picture one row high they are the same
    // pixel.
    const char* firstStored = pixel(0, 0);
    const char* topLeft = pixel(info.height - 1, 0);
    for (int32_t r = 0; r < info.height; ++r) {
        for (int32_t c = 0; c < info.width; ++c) {
            const char* p = pixel(r, c);
            // The key pixel itself is left out of its own comparison, otherwise each flag would be
            // true for any picture. A flag therefore means that at least one more pixel has the
            // colour; a 1 x 1 picture sets neither.
            if (!(r == 0 && c == 0) && std::memcmp(p, firstStored, 3) == 0) info.keyElsewhereDecoder = true;
            if (!(r == info.height - 1 && c == 0) && std::memcmp(p, topLeft, 3) == 0) info.keyElsewhereCopy = true;
        }
        if (info.keyElsewhereCopy && info.keyElsewhereDecoder) break;
    }
    return info;
}

namespace {

// Where and how the event scene draws "#middle" text.
constexpr int32_t NARRATION_X = 100;
// Line n of the narration starts at 220 + 23 * n, so a fifth line covers rows 312 to 331.
constexpr int32_t NARRATION_Y = 220;
constexpr int32_t NARRATION_LIMIT = 64; // bytes a line
constexpr int32_t LINE_SPACING = 23;
constexpr int32_t BYTE_WIDTH = 22; // the text box the scene gives each byte
constexpr int32_t FONT_HEIGHT = 20;
constexpr int32_t FALLBACK_BYTE_PIXELS = 10; // a half-width character, when no font draws

// The sRGB transfer curve, from a stored channel to linear light. Values up to 10 (10 / 255 =
// 0.039) take the straight part, and from 11 on the power curve applies.
float linear(uint8_t channel) {
    double c = channel / 255.0;
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Columns [left, right) of the screen that one line of narration covers.
void lineExtent(Surface* scratch, const char* line, int32_t* left, int32_t* right) {
    // Counts bytes, not characters: a two-byte character adds 2, which is what both the text box
    // and the fallback width are measured in.
    const int32_t bytes = int32_t(std::strlen(line));
    *left = NARRATION_X;
    *right = NARRATION_X;
    if (bytes == 0) return;
    // The scratch surface is shared by the lines of one narration, so the previous line must be
    // blacked out or its pixels would widen this one.
    surfaceFillRect(scratch, 0, 0, scratch->width, scratch->height, 0, 0, 0);
    // Drawn at row 0 because the scratch surface is one font height tall; the x position is the
    // real one, so the columns found below are screen columns.
    surfaceDrawText(scratch, line, NARRATION_X, 0, BYTE_WIDTH * bytes);
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < scratch->width; ++x) {
        for (int32_t y = 0; y < scratch->height; ++y) {
            // The text is white on black, so any red above zero is ink, including faint smoothed
            // edges. One such pixel settles a column, hence the break.
            if (surfaceGetChannel(scratch, x, y, 'r') > 0) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    if (first < 0) { // no font to draw with: a fair guess at the width
        *right = std::min(scratch->width, NARRATION_X + FALLBACK_BYTE_PIXELS * bytes);
        return;
    }
    *left = std::min(first, NARRATION_X);
    *right = last + 1;
}

} // namespace

// Returns empty `values` for a bitmap that inspectPicture finds fault with, and callers test for
// that. Otherwise the pixel at (x, y) is values[y * width + x], with y counted from the top.
Luminance pictureLuminance(const std::string& bytes) {
    Luminance out;
    PictureInfo info = inspectPicture(bytes);
    if (!info.problem.empty() || info.width <= 0) return out;
    // The 256 possible channel values are converted once and kept for later calls, which spares
    // three power computations for each pixel.
    static float table[256];
    static bool tableReady = false;
    if (!tableReady) {
        for (int i = 0; i < 256; ++i) table[i] = linear(uint8_t(i));
        tableReady = true;
    }
    out.width = info.width;
    out.height = info.height;
    out.values.resize(size_t(info.width) * size_t(info.height));
    const size_t row = size_t(info.width) * 3 + (4 - (size_t(info.width) * 3) % 4) % 4;
    for (int32_t y = 0; y < info.height; ++y) {
        // Turns the picture over: for a height of 480, screen row 0 is read from stored row 479.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + 54 + row * size_t(info.height - 1 - y);
        for (int32_t x = 0; x < info.width; ++x, p += 3) // stored blue, green, red
            out.values[size_t(y) * size_t(info.width) + size_t(x)] =
                0.2126f * table[p[2]] + 0.7152f * table[p[1]] + 0.0722f * table[p[0]];
    }
    return out;
}

// Finds the brightest background pixel under the laid-out lines, since white text has its lowest
// contrast there. `background` must hold values for its full width and height. The whole text box
// of a line is searched, gaps between letters included, not just the pixels the glyphs cover.
NarrationContrast narrationContrast(const Luminance& background, const std::string& text) {
    NarrationContrast result;
    char lines[EVENT_DIALOGUE_LINES][EVENT_NAME_SIZE];
    const int32_t count = layoutDialogue(text.c_str(), NARRATION_LIMIT, lines);
    Surface* scratch = surfaceCreate(background.width, FONT_HEIGHT);
    if (scratch == nullptr) return result;
    surfaceSetFont(scratch, FONT_HEIGHT);
    surfaceSetTextColor(scratch, 255, 255, 255);
    float brightest = -1.0f;
    for (int32_t n = 0; n < count; ++n) {
        int32_t left = 0, right = 0;
        lineExtent(scratch, lines[n], &left, &right);
        const int32_t top = NARRATION_Y + LINE_SPACING * n;
        // Clipping to the background keeps the index below in range; a line that starts below the
        // bottom edge gives an empty loop and adds nothing.
        const int32_t bottom = std::min(background.height, top + FONT_HEIGHT);
        right = std::min(right, background.width);
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = left; x < right; ++x) {
                const float l = background.values[size_t(y) * size_t(background.width) + size_t(x)];
                if (l > brightest) {
                    brightest = l;
                    result.x = x;
                    result.y = y;
                }
            }
        }
    }
    surfaceReleaseFont(scratch);
    surfaceDestroy(scratch);
    if (brightest < 0.0f) return result;
    result.measured = true;
    // White has luminance 1, so the contrast is (1 + 0.05) / (L + 0.05): 21 over black and 1 over
    // white. The limit of 4.5 is reached at a luminance of about 0.183.
    result.lowest = 1.05 / (double(brightest) + 0.05);
    return result;
}

} // namespace datacheck
