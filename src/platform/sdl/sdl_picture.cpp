// The SDL backend's picture: the window's client area is a canvas of the
// menu bar strip above the 640 x 480 game area; in full screen only the game
// area is shown, scaled to the display with its aspect kept. The game's
// presents and the overlays are composed into one texture.
#include "platform/sdl/sdl_window_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sdl_backend {

SDL_Rect fullScreenTarget() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(state.renderer, &width, &height);
    SDL_Rect target{0, 0, width, height};
    if (width * SDL_GAME_HEIGHT > height * SDL_GAME_WIDTH) {
        target.w = height * SDL_GAME_WIDTH / SDL_GAME_HEIGHT;
        target.x = (width - target.w) / 2;
    } else {
        target.h = width * SDL_GAME_HEIGHT / SDL_GAME_WIDTH;
        target.y = (height - target.h) / 2;
    }
    return target;
}

// Shows the texture as it is (after an expose, or after composing).
void drawTexture() {
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
    SDL_Rect source = sdlVisibleRect();
    if (state.fullScreen) {
        SDL_Rect target = fullScreenTarget();
        SDL_RenderCopy(state.renderer, state.texture, &source, &target);
    } else {
        SDL_RenderCopy(state.renderer, state.texture, &source, &source);
    }
}

void showTexture() {
    if (state.renderer == nullptr || state.texture == nullptr) {
        return;
    }
    drawTexture();
    SDL_RenderPresent(state.renderer);
}

// Draws the bar, the picture and any overlays into the texture, then shows
// it. Only canvas rows first..last (inclusive) are uploaded when nothing is
// drawn over the picture, so a frame that changed one line costs one line.
void composeRows(int32_t first, int32_t last) {
    if (state.texture == nullptr) {
        return;
    }
    if (!state.overlays.empty()) {
        first = 0;
        last = SDL_CANVAS_HEIGHT - 1;
    }
    first = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, SDL_CANVAS_HEIGHT - 1);
    if (first > last) {
        showTexture();
        return;
    }
    SDL_Rect rows{0, first, SDL_CANVAS_WIDTH, last - first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(state.texture, &rows, &pixels, &pitch) != 0) {
        return;
    }
    // The canvas's origin is the texture's; only the locked rows are touched.
    SdlCanvas canvas;
    canvas.pitch = pitch / 4;
    canvas.pixels = static_cast<uint32_t*>(pixels) - static_cast<ptrdiff_t>(first) * canvas.pitch;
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
    SDL_UnlockTexture(state.texture);
    showTexture();
}

void compose() { composeRows(0, SDL_CANVAS_HEIGHT - 1); }

namespace {

// One stored row of the game's picture (blue, green, red) as ARGB pixels.
// Four bytes are read at a time; the last pixel is read byte by byte, since
// the fourth byte may lie past the end of the picture.
void convertRow(const uint8_t* source, uint32_t* target, int32_t columns) {
    int32_t x = 0;
    for (; x + 1 < columns; ++x) {
        uint32_t v;
        std::memcpy(&v, source + static_cast<size_t>(x) * 3, 4);
        target[x] = v | 0xFF000000u;
    }
    if (x < columns) {
        const uint8_t* p = source + static_cast<size_t>(x) * 3;
        target[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
}

} // namespace

} // namespace sdl_backend

using namespace sdl_backend;

bool sdlSnapshot(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    if (state.renderer == nullptr || state.texture == nullptr) {
        return false;
    }
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(state.renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        return false;
    }
    drawTexture();
    pixels->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    bool read = SDL_RenderReadPixels(state.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), w * 4) == 0;
    SDL_RenderPresent(state.renderer);
    *width = w;
    *height = h;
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
    // around it. Rows that did not change are not uploaded again.
    int32_t columns = std::min(width, SDL_GAME_WIDTH);
    int32_t rows = std::min(height, SDL_GAME_HEIGHT);
    int32_t first = SDL_GAME_HEIGHT;
    int32_t last = -1;
    uint32_t row[SDL_GAME_WIDTH];
    for (int32_t y = 0; y < SDL_GAME_HEIGHT; ++y) {
        if (y < rows) {
            convertRow(pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(strideBytes), row, columns);
        }
        std::fill(row + (y < rows ? columns : 0), row + SDL_GAME_WIDTH, 0xFF000000u);
        uint32_t* stored = state.game.data() + static_cast<size_t>(y) * SDL_GAME_WIDTH;
        if (std::memcmp(stored, row, sizeof row) != 0) {
            std::memcpy(stored, row, sizeof row);
            first = std::min(first, y);
            last = y;
        }
    }
    composeRows(first + SDL_BAR_HEIGHT, last + SDL_BAR_HEIGHT);
}
