#pragma once
// An off-screen 24-bit picture: rows stored bottom-up, bytes blue, green, red,
// `stride` pixels a row (width rounded up to 4). Every scene composes on
// surfaces; the window shows the one named by the scene flow's current screen.

#include <cstdint>

struct PlatformFont;

struct Surface {
    int32_t stride;
    int32_t width;
    int32_t height;
    uint8_t* pixels;      // stride * height * 3 bytes, zero-filled at creation
    int32_t textHeight;   // height last given to surfaceSetFont, 0 before
    PlatformFont* font;   // null when the surface has none
    uint8_t textRed;
    uint8_t textGreen;
    uint8_t textBlue;
};

Surface* surfaceCreate(int32_t width, int32_t height);
void surfaceDestroy(Surface* surface);
void surfaceClear(Surface* surface);
// Channel letter 'r', 'g' or 'b'; 0..255, or -1 outside or for another letter.
int32_t surfaceGetChannel(const Surface* surface, int32_t x, int32_t y, int32_t channel);
int surfacePutPixel(Surface* surface, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
int surfaceFillRect(Surface* surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t red,
                    int32_t green, int32_t blue);
void surfaceCopy(Surface* destination, const Surface* source, int32_t dx, int32_t dy, int32_t sx,
                 int32_t sy, int32_t w, int32_t h);
void surfaceCopyKeyed(Surface* destination, const Surface* source, int32_t dx, int32_t dy,
                      int32_t sx, int32_t sy, int32_t w, int32_t h);
// Copies the whole surface to the window at (x, y); called while painting.
void surfaceBlitToDc(const Surface* surface, int32_t x, int32_t y);
void surfaceSetFont(Surface* surface, int32_t height);
void surfaceReleaseFont(Surface* surface);
void surfaceSetTextColor(Surface* surface, int32_t red, int32_t green, int32_t blue);
// One line of Shift-JIS text in a box from x to x + w (to the surface's width
// when w < 0), textHeight high; wraps at word breaks and shows the first line.
void surfaceDrawText(Surface* surface, const char* text, int32_t x, int32_t y, int32_t w);
