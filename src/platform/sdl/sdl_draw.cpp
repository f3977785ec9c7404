// Drawing primitives of the SDL backend's own controls (menu bar, drop-downs,
// message boxes) on an ARGB canvas, clipped to the canvas's clip rectangle.
#include "platform/common/text_raster.h"
#include "platform/sdl/sdl_window.h"

#include <algorithm>

namespace {

// Intersects the rectangle with the clip in place, treating right and bottom edges as exclusive.
// On false nothing is left to draw and the arguments keep their old values; on true the width and
// height are at least 1. A zero or negative size ends up as false too, so callers may pass
// computed sizes unchecked.
bool clipRect(const SdlCanvas& canvas, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    int32_t left = std::max(*x, canvas.clip.x);
    int32_t top = std::max(*y, canvas.clip.y);
    int32_t right = std::min(*x + *w, canvas.clip.x + canvas.clip.w);
    int32_t bottom = std::min(*y + *h, canvas.clip.y + canvas.clip.h);
    if (right <= left || bottom <= top) {
        return false;
    }
    *x = left;
    *y = top;
    *w = right - left;
    *h = bottom - top;
    return true;
}

void putPixel(SdlCanvas& canvas, int32_t x, int32_t y, uint32_t color) {
    if (x < canvas.clip.x || y < canvas.clip.y || x >= canvas.clip.x + canvas.clip.w ||
        y >= canvas.clip.y + canvas.clip.h) {
        return;
    }
    // The pitch counts pixels, not bytes, since it is added to a 32-bit pointer.
    canvas.pixels[static_cast<size_t>(y) * canvas.pitch + x] = color;
}

// Mixes each colour channel by coverage from 0 to 255; adding 127 before the division rounds to
// nearest. Channel 100 over 0 at coverage 129 gives (12900 + 127) / 255 = 51, where plain division
// would give 50. The result is opaque whatever alpha the inputs carry.
uint32_t blend(uint32_t under, uint32_t over, uint32_t coverage) {
    uint32_t inverse = 255 - coverage;
    uint32_t r = (((over >> 16) & 0xFF) * coverage + ((under >> 16) & 0xFF) * inverse + 127) / 255;
    uint32_t g = (((over >> 8) & 0xFF) * coverage + ((under >> 8) & 0xFF) * inverse + 127) / 255;
    uint32_t b = ((over & 0xFF) * coverage + (under & 0xFF) * inverse + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

void canvasFill(SdlCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    if (!clipRect(canvas, &x, &y, &w, &h)) {
        return;
    }
    for (int32_t row = y; row < y + h; ++row) {
        uint32_t* line = canvas.pixels + static_cast<size_t>(row) * canvas.pitch;
        std::fill(line + x, line + x + w, color);
    }
}

// Each edge is clipped on its own, so a frame reaching past the clip loses that edge instead of
// gaining one along the clip's border.
void canvasFrame(SdlCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    canvasFill(canvas, x, y, w, 1, color);
    canvasFill(canvas, x, y + h - 1, w, 1, color);
    canvasFill(canvas, x, y, 1, h, color);
    canvasFill(canvas, x + w - 1, y, 1, h, color);
}

namespace {

// Takes over the mask: it is freed here even when clipped away entirely, so callers must not use
// or free it afterwards.
void canvasMask(SdlCanvas& canvas, PlatformTextMask& mask, int32_t x, int32_t y, uint32_t color) {
    int32_t left = x;
    int32_t top = y;
    int32_t w = mask.width;
    int32_t h = mask.height;
    if (clipRect(canvas, &left, &top, &w, &h)) {
        for (int32_t row = top; row < top + h; ++row) {
            // Skips the coverage that was clipped off: with x at 10 and the clip starting at 14,
            // reading begins at the fifth byte of the row.
            const uint8_t* coverage = mask.coverage + static_cast<size_t>(row - y) * mask.pitch + (left - x);
            uint32_t* line = canvas.pixels + static_cast<size_t>(row) * canvas.pitch + left;
            for (int32_t i = 0; i < w; ++i) {
                if (coverage[i] == 255) {
                    line[i] = color;
                } else if (coverage[i] != 0) {
                    line[i] = blend(line[i], color, coverage[i]);
                }
            }
        }
    }
    platformTextMaskFree(&mask);
}

} // namespace

void canvasText(SdlCanvas& canvas, PlatformFont* font, const char* text, int32_t length, int32_t x, int32_t y,
                uint32_t color) {
    if (font == nullptr || text == nullptr || length <= 0) {
        return;
    }
    PlatformTextMask mask;
    // Only a result of 1 hands over a mask to draw; otherwise it is neither read nor freed.
    if (platformTextRender(font, text, length, &mask) == 1) {
        canvasMask(canvas, mask, x, y, color);
    }
}

void canvasTextUtf8(SdlCanvas& canvas, PlatformFont* font, const std::string& utf8, int32_t x, int32_t y,
                    uint32_t color) {
    if (font == nullptr || utf8.empty()) {
        return;
    }
    PlatformTextMask mask;
    if (textRenderUtf8(font, utf8, &mask) == 1) {
        canvasMask(canvas, mask, x, y, color);
    }
}

void canvasCheckMark(SdlCanvas& canvas, int32_t x, int32_t y, int32_t size, uint32_t color) {
    // A tick two pixels thick: down-right for the first third, then up-right.
    int32_t third = size / 3;
    for (int32_t i = 0; i <= third; ++i) {
        int32_t px = x + i;
        int32_t py = y + size / 2 + i - 1;
        for (int32_t t = 0; t < 2; ++t) {
            putPixel(canvas, px, py + t, color);
            putPixel(canvas, px + 1, py + t, color);
        }
    }
    int32_t rest = size - third - 1;
    for (int32_t i = 0; i <= rest; ++i) {
        int32_t px = x + third + i;
        // Climbs from the short stroke's lowest point to y. Size 12 gives third 4 and rest 7, so
        // the rows run from y + 9 up to y. At size 1 rest is 0, and the max avoids dividing by
        // zero.
        int32_t py = y + size / 2 + third - 1 - (i * (size / 2 + third - 1)) / std::max(rest, 1);
        for (int32_t t = 0; t < 2; ++t) {
            putPixel(canvas, px, py + t, color);
            putPixel(canvas, px + 1, py + t, color);
        }
    }
}

void canvasArrowRight(SdlCanvas& canvas, int32_t x, int32_t y, int32_t size, uint32_t color) {
    int32_t half = size / 2;
    // Columns shrink by two pixels towards the tip: size 8 gives heights 8, 6, 4, 2 and 0, the
    // last dropped by canvasFill.
    for (int32_t i = 0; i <= half; ++i) {
        canvasFill(canvas, x + i, y + i, 1, size - 2 * i, color);
    }
}

void canvasWarningIcon(SdlCanvas& canvas, int32_t x, int32_t y, int32_t size) {
    // A yellow triangle with a dark outline and an exclamation mark.
    const uint32_t yellow = 0xFFF8C81Eu;
    const uint32_t dark = 0xFF302000u;
    for (int32_t row = 0; row < size; ++row) {
        // The triangle widens by two pixels every second row; at size 32 the last row has half 16
        // and spans the full width.
        int32_t half = row / 2 + 1;
        int32_t center = x + size / 2;
        canvasFill(canvas, center - half, y + row, 2 * half, 1, dark);
        if (row > 1 && row < size - 1) {
            // On rows 2 and 3 this width is 0 and nothing is drawn, so the yellow begins at row 4.
            canvasFill(canvas, center - half + 2, y + row, 2 * half - 4, 1, yellow);
        }
    }
    int32_t barWidth = std::max(2, size / 10);
    int32_t center = x + size / 2 - barWidth / 2;
    canvasFill(canvas, center, y + size / 3, barWidth, size / 3, dark);
    canvasFill(canvas, center, y + size - size / 5 - 1, barWidth, barWidth, dark);
}
