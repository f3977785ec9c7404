#pragma once
// Between the units of the SDL backend's window: the state they share (one
// window, its picture, full screen; the event queue and the timers are
// platform/common/event_queue's) and the
// helpers each unit lends the others. sdl_platform.cpp starts and ends the
// backend, sdl_events.cpp turns SDL's events into the game's and dispatches
// them, sdl_picture.cpp composes and shows the picture, sdl_window.cpp owns
// the window and its menu bar, sdl_modal.cpp runs the modal loop and
// sdl_full_screen.cpp enters and leaves full screen.

#include "platform/common/event_queue.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_scale.h"
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sdl_backend {

// The kept picture: rows of 640 pixels of 3 bytes, and a few bytes after the
// last row that 16-byte loads may read.
constexpr size_t SDL_KEPT_ROW_BYTES = size_t(SDL_GAME_WIDTH) * 3;
constexpr size_t SDL_KEPT_BYTES = SDL_KEPT_ROW_BYTES * SDL_GAME_HEIGHT;
constexpr size_t SDL_KEPT_SLACK = 16;

// What a queued entry does besides delivering its event (the `action` of an
// EventQueueEntry): open bar menu `argument` (-1: activate the bar), from
// the keyboard when `flag` is set. An event entry's `flag` marks Alt+F4,
// which closes the window unless the game handles it.
constexpr int32_t SDL_QUEUED_OPEN_MENU = 1;

struct State {
    bool initialised = false;
    std::string lastError;

    SDL_Window* window = nullptr;
    bool destroying = false;

    const PlatformMenu* menuBar = nullptr;
    bool menuBarAttached = false;
    std::map<int32_t, bool> checks;
    PlatformFont* controlFont = nullptr;

    // The last presented picture as the game gave it (blue, green, red),
    // 640 x 480 top-down in rows of SDL_KEPT_ROW_BYTES, black outside the
    // part that was used.
    std::vector<uint8_t> lastSource;
    int32_t lastColumns = 0; // the part of it that was used
    int32_t lastRows = 0;
    std::vector<uint32_t> canvas; // the bar, the picture and the overlays, ARGB, the canvas's size
    // The window's pixels when they are the canvas (see sdl_picture.cpp);
    // null when the canvas is the picture in memory above.
    SDL_Surface* canvasInWindow = nullptr;
    void* canvasPixels = nullptr; // the pixels of that surface, to tell a new one
    bool canvasStale = true;      // the canvas must be drawn whole (it has moved)
    SdlScale scale;               // how the visible part of the canvas lies in the window
    bool wholePending = false;    // the window's pixels must all be drawn again (new size or layout)
    std::vector<uint32_t> converted; // the window's pixels as ARGB when the window's format is another
    std::vector<SdlOverlay*> overlays;

    bool scaleKeyText = false; // a window scale key went down: its character is not typed
    EventQueueAlt alt;

    bool fullScreen = false;
    bool fullScreenByDesktop = false; // the window manager holds the window in full-screen state
    int32_t savedX = 0;
    int32_t savedY = 0;
    int32_t savedWidth = SDL_CANVAS_WIDTH;
    int32_t savedHeight = SDL_CANVAS_HEIGHT;
};

extern State state;
extern volatile sig_atomic_t closeSignalled;

// Start (sdl_platform.cpp): waits until fontconfig, started in the
// background by platformInit, is ready.
void sdlFontsReady();

// Queue and timers (sdl_events.cpp, over platform/common/event_queue).
void push(const PlatformEvent& event);
void pushClose();
void pushOpenMenu(int32_t index, bool fromKeyboard);

// Waiting (sdl_wait.cpp): the idle pass's sleep to a steady 1 ms rhythm,
// and whether SDL's events need pumping.
void sdlWaitTick(uint32_t milliseconds);
// False when nothing can have come from the display since the last pump.
bool sdlPumpDue();
void sdlPumped();
// Ends the watch on the display connection (before SDL closes it).
void sdlWaitEnd();
// Something talked to the display (its reply may have brought events): pump
// on the next look at the queue.
void sdlPumpSoon();
// Whether an event was pushed onto SDL's queue since the last call; and
// that the queue was left holding events.
bool sdlQueueTouched();
void sdlQueueLeftHolding();

// Input (sdl_events.cpp).
bool isAlt(SDL_Keycode key);
// Window coordinates to canvas coordinates; false outside the picture, or,
// with `clamp`, the nearest point of the picture (the black bars around a
// scaled picture belong to it as far as the player can tell).
bool windowToCanvas(int32_t x, int32_t y, int32_t* cx, int32_t* cy, bool clamp = false);
bool isOurWindow(uint32_t windowId);
// Turns one SDL event into queued entries (often none).
void translate(const SDL_Event& e);
// Moves SDL's events into the queue until one gives something to dispatch,
// so that a menu opened by a click sees the events after the click itself.
void fetchFromSdl();
// What a desktop does with an event the procedure left to it.
void defaultProcessing(const PlatformEvent& event);

// Picture (sdl_picture.cpp).
// The window's pixels, with the scale laid out for their size; null when
// the window has none.
SDL_Surface* pictureSurface();
// Draws the whole window again from the canvas (after an expose, a new size).
void showPicture();
// Draws the bar, the picture and any overlays into the canvas and shows
// canvas rows first..last (inclusive).
void composeRows(int32_t first, int32_t last);
void compose();

// Window (sdl_window.cpp).
void destroyWindowObjects();
// Makes the window a whole multiple of its first size: one step larger
// (+1), smaller (-1), or the first size (0), as far as the display allows.
// Nothing in full screen.
void sdlStepWindowScale(int32_t step);

} // namespace sdl_backend
