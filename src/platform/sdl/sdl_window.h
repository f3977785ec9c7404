#pragma once
// Between the parts of the SDL backend's window: the picture canvas that the
// menu bar, drop-downs and message boxes are drawn on, and the modal loop
// they run in (sdl_platform.cpp owns the window; sdl_menu.cpp and
// sdl_message_box.cpp draw on top of it; sdl_draw.cpp has the primitives).

#include "platform/platform.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t SDL_GAME_WIDTH = 640;
constexpr int32_t SDL_GAME_HEIGHT = 480;
constexpr int32_t SDL_BAR_HEIGHT = 22;
// The canvas is the windowed client area: the bar strip above the game area.
constexpr int32_t SDL_CANVAS_WIDTH = SDL_GAME_WIDTH;
constexpr int32_t SDL_CANVAS_HEIGHT = SDL_BAR_HEIGHT + SDL_GAME_HEIGHT;

// Colours of the window's own controls, 0xAARRGGBB.
constexpr uint32_t SDL_COLOR_FACE = 0xFFF0F0F0u;
constexpr uint32_t SDL_COLOR_PANEL = 0xFFFAFAFAu;
constexpr uint32_t SDL_COLOR_TEXT = 0xFF000000u;
constexpr uint32_t SDL_COLOR_BORDER = 0xFF808080u;
constexpr uint32_t SDL_COLOR_SHADOW = 0xFF404040u;
constexpr uint32_t SDL_COLOR_HIGHLIGHT = 0xFF0A64C8u;
constexpr uint32_t SDL_COLOR_HIGHLIGHT_TEXT = 0xFFFFFFFFu;
constexpr uint32_t SDL_COLOR_CAPTION = 0xFF1E3C78u;

// ARGB pixels with a clip rectangle; coordinates are canvas coordinates.
struct SdlCanvas {
    uint32_t* pixels = nullptr;
    int32_t pitch = 0; // in pixels
    int32_t width = 0;
    int32_t height = 0;
    SDL_Rect clip{0, 0, 0, 0};
};

void canvasFill(SdlCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color);
void canvasFrame(SdlCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color);
// Shift-JIS text at (x, y), the top of its cell.
void canvasText(SdlCanvas& canvas, PlatformFont* font, const char* text, int32_t length, int32_t x, int32_t y,
                uint32_t color);
// UTF-8 text that is not the game's (a folder's name as the system gives it).
void canvasTextUtf8(SdlCanvas& canvas, PlatformFont* font, const std::string& utf8, int32_t x, int32_t y,
                    uint32_t color);
void canvasCheckMark(SdlCanvas& canvas, int32_t x, int32_t y, int32_t size, uint32_t color);
void canvasArrowRight(SdlCanvas& canvas, int32_t x, int32_t y, int32_t size, uint32_t color);
void canvasWarningIcon(SdlCanvas& canvas, int32_t x, int32_t y, int32_t size);

// Something drawn over the picture while a modal loop runs.
struct SdlOverlay {
    virtual ~SdlOverlay() = default;
    virtual void draw(SdlCanvas& canvas) = 0;
    // Input while modal, with mouse positions already in canvas coordinates.
    virtual void key(SDL_Keycode key) = 0;
    virtual void mouseMove(int32_t x, int32_t y) = 0;
    virtual void mouseButton(int32_t x, int32_t y, uint8_t button, bool down) = 0;
    // The window is going away or the player asked to close: end at once.
    virtual void cancel() = 0;
    // The window lost the keyboard: a menu closes, a message box stays.
    virtual void focusLost() {}
    bool done = false;
    bool dirty = false;
};

// Runs until the overlay is done. Only paint and timer events reach the
// window procedure meanwhile; the window is redrawn with the overlay on top.
void sdlRunModal(SdlOverlay* overlay);
bool sdlWindowAvailable();
// The SDL window itself, null when there is none (for tests and tools).
SDL_Window* sdlWindow();
// What the window shows now, as ARGB pixels of the window's drawable.
bool sdlSnapshot(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);
// The part of the canvas on screen: the whole canvas in a window, the game
// area alone in full screen.
SDL_Rect sdlVisibleRect();
bool sdlMenuBarShown();
const PlatformMenu* sdlMenuBar();
// The font of the window's own controls (the game's Japanese gothic).
PlatformFont* sdlControlFont();
void sdlPostCommand(int32_t command);

// Menu bar, in sdl_menu.cpp.
void sdlMenuBarDraw(SdlCanvas& canvas);
// Updates the hover highlight; true when the bar must be redrawn.
bool sdlMenuBarHover(int32_t x, int32_t y);
// Index of the bar item under (x, y), or -1.
int32_t sdlMenuBarItemAt(int32_t x, int32_t y);
// Opens the bar's menu `index` (or, with -1, activates the bar with the first
// item highlighted and nothing dropped down). Modal.
void sdlMenuBarRun(int32_t index, bool fromKeyboard);
// The bar item whose accelerator is the letter (lower case), or -1.
int32_t sdlMenuBarAccelerator(char letter);
void sdlMenuReset();

// A message box's lines as it draws them: the game's Shift-JIS text as
// UTF-8, the working folder put in at its mark, lines wider than `width`
// pixels in `font` wrapped (no wrapping for a width of 0 or less).
std::vector<std::string> sdlMessageLines(const char* text, PlatformFont* font, int32_t width);
