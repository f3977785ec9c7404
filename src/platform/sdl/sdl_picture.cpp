// The SDL backend's picture: the window's client area is a canvas of the
// menu bar strip above the 640 x 480 game area; in full screen only the game
// area is shown. The game's presents, the bar and the overlays are composed
// into the canvas, which is laid into the window's own pixels (SDL's window
// surface: shared-memory images on X11, no OpenGL) with the scale of
// sdl_scale.h, and only the rows that changed are sent.
//
// The game's picture is kept as it came (24-bit rows), so that a row that did
// not change is found by comparing bytes and is neither converted nor sent.
// When the window shows the canvas as it is (its first size, pixels in the
// canvas's own layout) the canvas is the window's pixels themselves: a
// changed row is converted once, straight into the window, and sent.
// Otherwise the canvas is a picture in memory and is scaled into the window.
#include "platform/sdl/sdl_window_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace sdl_backend {

namespace {

// The window's pixels are 32-bit 0xXXRRGGBB, the canvas's own layout.
bool directFormat(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0xFF00u && f->Bmask == 0xFFu;
}

// The window shows the canvas pixel for pixel, in its own layout.
bool canvasIsWindow(const SDL_Surface* surface) {
    const SdlScale& s = state.scale;
    SDL_Rect visible = sdlVisibleRect();
    return directFormat(surface) && !SDL_MUSTLOCK(surface) && visible.x == 0 && visible.y == 0 &&
           visible.w == SDL_CANVAS_WIDTH && visible.h == SDL_CANVAS_HEIGHT && surface->w == SDL_CANVAS_WIDTH &&
           surface->h == SDL_CANVAS_HEIGHT && s.factor == 1 && s.x == 0 && s.y == 0 && (surface->pitch % 4) == 0;
}

SdlCanvas canvasView() {
    SdlCanvas canvas;
    canvas.width = SDL_CANVAS_WIDTH;
    canvas.height = SDL_CANVAS_HEIGHT;
    if (state.canvasInWindow != nullptr) {
        canvas.pixels = static_cast<uint32_t*>(state.canvasInWindow->pixels);
        canvas.pitch = state.canvasInWindow->pitch / 4;
    } else {
        canvas.pixels = state.canvas.data();
        canvas.pitch = SDL_CANVAS_WIDTH;
    }
    return canvas;
}

// One kept row of the game's picture (blue, green, red) as ARGB pixels.
void convertRowPortable(const uint8_t* source, uint32_t* target, int32_t columns) {
    int32_t x = 0;
    for (; x + 4 <= columns; x += 4) {
        uint32_t w[3];
        std::memcpy(w, source + static_cast<size_t>(x) * 3, 12);
        target[x] = 0xFF000000u | (w[0] & 0xFFFFFFu);
        target[x + 1] = 0xFF000000u | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
        target[x + 2] = 0xFF000000u | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
        target[x + 3] = 0xFF000000u | (w[2] >> 8);
    }
    for (; x < columns; ++x) {
        const uint8_t* p = source + static_cast<size_t>(x) * 3;
        target[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels at a time with byte shuffles. Every load takes 16 bytes of
// which 12 are used: the kept rows have SDL_KEPT_SLACK bytes after the last.
// Ordinary stores, also into the window's own pixels: the X server reads
// those rows next, and finds them in the cache they share with us (stores
// past the cache made it fetch them from memory: a whole new frame cost
// more than twice as much, bench/README.md).
__attribute__((target("ssse3"))) void convertRowShuffled(const uint8_t* source, uint32_t* target, int32_t columns) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t x = 0;
    for (; x + 16 <= columns; x += 16) {
        const uint8_t* in = source + static_cast<size_t>(x) * 3;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 24));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 36));
        __m128i* out = reinterpret_cast<__m128i*>(target + x);
        _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(a, spread), opaque));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(b, spread), opaque));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(c, spread), opaque));
        _mm_storeu_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(d, spread), opaque));
    }
    convertRowPortable(source + static_cast<size_t>(x) * 3, target + x, columns - x);
}

const bool haveShuffles = __builtin_cpu_supports("ssse3");
#endif

void convertRow(const uint8_t* source, uint32_t* target, int32_t columns) {
#if defined(__x86_64__) || defined(__i386__)
    if (haveShuffles) {
        convertRowShuffled(source, target, columns);
        return;
    }
#endif
    convertRowPortable(source, target, columns);
}

// The game's picture as last presented, black before the first present.
uint8_t* keptPicture() {
    if (state.lastSource.size() != SDL_KEPT_BYTES + SDL_KEPT_SLACK) {
        state.lastSource.assign(SDL_KEPT_BYTES + SDL_KEPT_SLACK, 0);
        state.lastColumns = 0;
        state.lastRows = 0;
    }
    return state.lastSource.data();
}

// Draws the bar, the game's rows and the overlays into canvas rows
// first..last (inclusive, within the canvas).
void drawCanvasRows(int32_t first, int32_t last) {
    SdlCanvas canvas = canvasView();
    SDL_Rect rows{0, first, SDL_CANVAS_WIDTH, last - first + 1};
    canvas.clip = rows;
    if (first < SDL_BAR_HEIGHT) {
        if (state.fullScreen) {
            canvasFill(canvas, 0, 0, SDL_CANVAS_WIDTH, SDL_BAR_HEIGHT, 0xFF000000u);
        } else {
            sdlMenuBarDraw(canvas);
        }
    }
    for (int32_t y = std::max(first, SDL_BAR_HEIGHT); y <= last; ++y) {
        convertRow(keptPicture() + static_cast<size_t>(y - SDL_BAR_HEIGHT) * SDL_KEPT_ROW_BYTES,
                   canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch, SDL_GAME_WIDTH);
    }
    SDL_Rect visible = sdlVisibleRect();
    SDL_IntersectRect(&visible, &rows, &canvas.clip);
    for (SdlOverlay* overlay : state.overlays) {
        overlay->draw(canvas);
    }
}

// Lays the visible part of the canvas into area rows first..last of the
// window's pixels and sends those rows.
void drawRows(SDL_Surface* surface, int32_t first, int32_t last, bool whole) {
    first = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, surface->h - 1);
    if (first > last) {
        return;
    }
    SDL_Rect rows{0, first, surface->w, last - first + 1};
    if (state.canvasInWindow == surface) {
        // The canvas rows are the window's rows already.
        SDL_UpdateWindowSurfaceRects(state.window, &rows, 1);
        sdlPumpSoon();
        return;
    }
    SDL_Rect visible = sdlVisibleRect();
    const uint32_t* source = state.canvas.data() + static_cast<ptrdiff_t>(visible.y) * SDL_CANVAS_WIDTH + visible.x;
    bool direct = directFormat(surface);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    uint32_t* area = nullptr;
    int32_t areaPitch = surface->w;
    if (direct) {
        area = static_cast<uint32_t*>(surface->pixels);
        areaPitch = surface->pitch / 4;
    } else {
        state.converted.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
        area = state.converted.data();
    }
    if (whole) {
        // The bars around the picture.
        for (int32_t y = first; y <= last; ++y) {
            std::fill_n(area + static_cast<ptrdiff_t>(y) * areaPitch, surface->w, 0xFF000000u);
        }
    }
    scaleDraw(state.scale, source, SDL_CANVAS_WIDTH, area, areaPitch, first, last);
    if (!whole) {
        rows.x = state.scale.x;
        rows.w = state.scale.width;
    }
    if (!direct) {
        uint8_t* target = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(first) * surface->pitch;
        SDL_ConvertPixels(surface->w, rows.h, SDL_PIXELFORMAT_ARGB8888, area + static_cast<ptrdiff_t>(first) * areaPitch,
                          areaPitch * 4, surface->format->format, target, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurfaceRects(state.window, &rows, 1);
    sdlPumpSoon();
}

} // namespace

SDL_Surface* pictureSurface() {
    if (state.window == nullptr || state.canvas.empty()) {
        return nullptr;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        state.canvasInWindow = nullptr;
        return nullptr;
    }
    SDL_Rect visible = sdlVisibleRect();
    const SdlScale& s = state.scale;
    if (s.areaWidth != surface->w || s.areaHeight != surface->h || s.sourceWidth != visible.w ||
        s.sourceHeight != visible.h) {
        scalePrepare(&state.scale, visible.w, visible.h, surface->w, surface->h);
        state.wholePending = true;
    }
    // Where the canvas lives: a new place holds none of it yet.
    SDL_Surface* inWindow = canvasIsWindow(surface) ? surface : nullptr;
    void* pixels = inWindow != nullptr ? surface->pixels : nullptr;
    if (inWindow != state.canvasInWindow || pixels != state.canvasPixels) {
        state.canvasInWindow = inWindow;
        state.canvasPixels = pixels;
        state.canvasStale = true;
        state.wholePending = true;
    }
    return surface;
}

void showPicture() {
    SDL_Surface* surface = pictureSurface();
    if (surface == nullptr) {
        return;
    }
    if (state.canvasStale) {
        state.canvasStale = false;
        drawCanvasRows(0, SDL_CANVAS_HEIGHT - 1);
    }
    state.wholePending = false;
    drawRows(surface, 0, surface->h - 1, true);
}

namespace {

// Shows canvas rows first..last (inclusive) that are drawn already.
void sendCanvasRows(SDL_Surface* surface, int32_t first, int32_t last) {
    if (state.wholePending) {
        showPicture();
        return;
    }
    SDL_Rect visible = sdlVisibleRect();
    int32_t targetFirst = 0;
    int32_t targetLast = -1;
    if (first <= last && scaleTargetRows(state.scale, first - visible.y, last - visible.y, &targetFirst, &targetLast)) {
        drawRows(surface, targetFirst, targetLast, false);
    }
}

} // namespace

// Draws the bar, the picture and any overlays into the canvas, then shows
// them. Only canvas rows first..last (inclusive) are drawn and sent when
// nothing is drawn over the picture, so a frame that changed one line costs
// one line.
void composeRows(int32_t first, int32_t last) {
    if (state.canvas.empty()) {
        return;
    }
    SDL_Surface* surface = pictureSurface();
    if (surface == nullptr) {
        return;
    }
    if (!state.overlays.empty()) {
        first = 0;
        last = SDL_CANVAS_HEIGHT - 1;
    }
    first = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, SDL_CANVAS_HEIGHT - 1);
    if (state.canvasStale) {
        showPicture(); // the whole canvas is drawn, this frame's rows with it
        return;
    }
    if (first <= last) {
        drawCanvasRows(first, last);
    }
    sendCanvasRows(surface, first, last);
}

void compose() { composeRows(0, SDL_CANVAS_HEIGHT - 1); }

} // namespace sdl_backend

using namespace sdl_backend;

bool sdlSnapshot(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    SDL_Surface* surface = pictureSurface();
    if (surface == nullptr) {
        return false;
    }
    showPicture();
    pixels->assign(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h), 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    bool read = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                  SDL_PIXELFORMAT_ARGB8888, pixels->data(), surface->w * 4) == 0;
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    *width = surface->w;
    *height = surface->h;
    return read;
}

SDL_Rect sdlVisibleRect() {
    if (state.fullScreen) {
        return SDL_Rect{0, SDL_BAR_HEIGHT, SDL_GAME_WIDTH, SDL_GAME_HEIGHT};
    }
    return SDL_Rect{0, 0, SDL_CANVAS_WIDTH, SDL_CANVAS_HEIGHT};
}

void platformPresent(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes) {
    if (state.window == nullptr || pixels == nullptr || width <= 0 || height <= 0 || strideBytes < width * 3) {
        return;
    }
    // Bottom-up rows into the top-down kept picture; a smaller picture leaves
    // black around it. A row equal to the one kept is neither converted nor sent.
    int32_t columns = std::min(width, SDL_GAME_WIDTH);
    int32_t rows = std::min(height, SDL_GAME_HEIGHT);
    size_t rowBytes = static_cast<size_t>(columns) * 3;
    uint8_t* keptRows = keptPicture();
    bool sameShape = state.lastColumns == columns && state.lastRows == rows;
    if (!sameShape) {
        std::fill(keptRows, keptRows + SDL_KEPT_BYTES, uint8_t(0));
    }
    // With nothing over the picture, a changed row goes straight from the
    // game's bytes into the canvas (the window's pixels, mostly) while it is
    // at hand.
    SDL_Surface* surface = pictureSurface();
    bool straight = surface != nullptr && state.overlays.empty() && !state.canvasStale && !state.wholePending;
    SdlCanvas canvas = canvasView();
    int32_t first = SDL_GAME_HEIGHT;
    int32_t last = -1;
    for (int32_t y = 0; y < SDL_GAME_HEIGHT; ++y) {
        uint8_t* kept = keptRows + static_cast<size_t>(y) * SDL_KEPT_ROW_BYTES;
        if (y < rows) {
            const uint8_t* source = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(strideBytes);
            if (sameShape && std::memcmp(kept, source, rowBytes) == 0) {
                continue;
            }
            std::memcpy(kept, source, rowBytes);
        } else if (sameShape) {
            continue;
        }
        if (straight) {
            convertRow(kept, canvas.pixels + static_cast<ptrdiff_t>(y + SDL_BAR_HEIGHT) * canvas.pitch, SDL_GAME_WIDTH);
        }
        first = std::min(first, y);
        last = y;
    }
    state.lastColumns = columns;
    state.lastRows = rows;
    if (straight) {
        sendCanvasRows(surface, first + SDL_BAR_HEIGHT, last + SDL_BAR_HEIGHT);
    } else {
        composeRows(first + SDL_BAR_HEIGHT, last + SDL_BAR_HEIGHT);
    }
}
