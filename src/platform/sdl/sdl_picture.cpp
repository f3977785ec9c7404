// The SDL backend's picture: the window's client area is a canvas of the
// menu bar strip above the 640 x 480 game area; in full screen only the game
// area is shown. The game's presents, the bar and the overlays are composed
// into the canvas in memory, which is laid into the window's own pixels
// (SDL's window surface: shared-memory images on X11, no OpenGL) with the
// scale of sdl_scale.h, and only the rows that changed are sent.
#include "platform/sdl/sdl_window_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sdl_backend {

namespace {

// The window's pixels are 32-bit 0xXXRRGGBB, the canvas's own layout.
bool directFormat(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0xFF00u && f->Bmask == 0xFFu;
}

// Lays the visible part of the canvas into area rows first..last of the
// window's pixels and sends those rows.
void drawRows(SDL_Surface* surface, int32_t first, int32_t last, bool whole) {
    first = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, surface->h - 1);
    if (first > last) {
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
    SDL_Rect rows{0, first, surface->w, last - first + 1};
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
}

} // namespace

SDL_Surface* pictureSurface() {
    if (state.window == nullptr || state.canvas.empty()) {
        return nullptr;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        return nullptr;
    }
    SDL_Rect visible = sdlVisibleRect();
    const SdlScale& s = state.scale;
    if (s.areaWidth != surface->w || s.areaHeight != surface->h || s.sourceWidth != visible.w ||
        s.sourceHeight != visible.h) {
        scalePrepare(&state.scale, visible.w, visible.h, surface->w, surface->h);
        state.wholePending = true;
    }
    return surface;
}

void showPicture() {
    SDL_Surface* surface = pictureSurface();
    if (surface == nullptr) {
        return;
    }
    state.wholePending = false;
    drawRows(surface, 0, surface->h - 1, true);
}

// Draws the bar, the picture and any overlays into the canvas, then shows
// them. Only canvas rows first..last (inclusive) are drawn and sent when
// nothing is drawn over the picture, so a frame that changed one line costs
// one line.
void composeRows(int32_t first, int32_t last) {
    if (state.canvas.empty()) {
        return;
    }
    if (!state.overlays.empty()) {
        first = 0;
        last = SDL_CANVAS_HEIGHT - 1;
    }
    first = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, SDL_CANVAS_HEIGHT - 1);
    if (first > last) {
        if (state.wholePending) {
            showPicture();
        }
        return;
    }
    SDL_Rect rows{0, first, SDL_CANVAS_WIDTH, last - first + 1};
    SdlCanvas canvas;
    canvas.pitch = SDL_CANVAS_WIDTH;
    canvas.pixels = state.canvas.data();
    canvas.width = SDL_CANVAS_WIDTH;
    canvas.height = SDL_CANVAS_HEIGHT;
    canvas.clip = rows;
    if (first < SDL_BAR_HEIGHT) {
        if (state.fullScreen) {
            canvasFill(canvas, 0, 0, SDL_CANVAS_WIDTH, SDL_BAR_HEIGHT, 0xFF000000u);
        } else {
            sdlMenuBarDraw(canvas);
        }
    }
    for (int32_t y = std::max(first, SDL_BAR_HEIGHT); y <= last; ++y) {
        std::copy_n(state.game.data() + static_cast<size_t>(y - SDL_BAR_HEIGHT) * SDL_GAME_WIDTH, SDL_GAME_WIDTH,
                    canvas.pixels + static_cast<size_t>(y) * canvas.pitch);
    }
    SDL_Rect visible = sdlVisibleRect();
    SDL_IntersectRect(&visible, &rows, &canvas.clip);
    for (SdlOverlay* overlay : state.overlays) {
        overlay->draw(canvas);
    }
    SDL_Surface* surface = pictureSurface();
    if (surface == nullptr) {
        return;
    }
    if (state.wholePending) {
        showPicture();
        return;
    }
    int32_t targetFirst = 0;
    int32_t targetLast = -1;
    if (scaleTargetRows(state.scale, first - visible.y, last - visible.y, &targetFirst, &targetLast)) {
        drawRows(surface, targetFirst, targetLast, false);
    }
}

void compose() { composeRows(0, SDL_CANVAS_HEIGHT - 1); }

namespace {

// One stored row of the game's picture (blue, green, red) as ARGB pixels.
// Four pixels are read as three words at a time; the last pixels are read
// byte by byte, since a word may lie past the end of the picture.
void convertRow(const uint8_t* source, uint32_t* target, int32_t columns) {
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

} // namespace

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
    // Bottom-up rows into the top-down copy; a smaller picture leaves black
    // around it. The game's own bytes of each row are kept, so a row that did
    // not change is found by comparing them and is neither converted nor sent.
    int32_t columns = std::min(width, SDL_GAME_WIDTH);
    int32_t rows = std::min(height, SDL_GAME_HEIGHT);
    size_t rowBytes = static_cast<size_t>(columns) * 3;
    bool sameShape = state.lastColumns == columns && state.lastRows == rows;
    state.lastSource.resize(static_cast<size_t>(SDL_GAME_HEIGHT) * SDL_GAME_WIDTH * 3);
    int32_t first = SDL_GAME_HEIGHT;
    int32_t last = -1;
    for (int32_t y = 0; y < SDL_GAME_HEIGHT; ++y) {
        uint32_t* stored = state.game.data() + static_cast<size_t>(y) * SDL_GAME_WIDTH;
        if (y < rows) {
            const uint8_t* source = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(strideBytes);
            uint8_t* kept = state.lastSource.data() + static_cast<size_t>(y) * SDL_GAME_WIDTH * 3;
            if (sameShape && std::memcmp(kept, source, rowBytes) == 0) {
                continue;
            }
            std::memcpy(kept, source, rowBytes);
            convertRow(source, stored, columns);
            std::fill(stored + columns, stored + SDL_GAME_WIDTH, 0xFF000000u);
        } else if (sameShape) {
            continue;
        } else {
            std::fill(stored, stored + SDL_GAME_WIDTH, 0xFF000000u);
        }
        first = std::min(first, y);
        last = y;
    }
    state.lastColumns = columns;
    state.lastRows = rows;
    composeRows(first + SDL_BAR_HEIGHT, last + SDL_BAR_HEIGHT);
}
