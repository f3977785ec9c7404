#pragma once
// Between the units of the SDL backend's window: the state they share (one
// window, its picture, the event queue, the timers, full screen) and the
// helpers each unit lends the others. sdl_platform.cpp starts and ends the
// backend, sdl_events.cpp turns SDL's events into the game's and dispatches
// them, sdl_picture.cpp composes and shows the picture, sdl_window.cpp owns
// the window and its menu bar, sdl_modal.cpp runs the modal loop and
// sdl_full_screen.cpp enters and leaves full screen.

#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace sdl_backend {

struct Timer {
    uint32_t period = 0;
    uint32_t due = 0;
};

// What a queued entry does when dispatched.
enum QueuedKind {
    QUEUED_EVENT,     // deliver `event` to the procedure
    QUEUED_OPEN_MENU, // open bar menu `menuIndex` (-1: activate the bar)
};

struct Queued {
    QueuedKind kind = QUEUED_EVENT;
    PlatformEvent event;
    int32_t menuIndex = -1;
    bool fromKeyboard = false;
    bool closeKey = false; // Alt+F4: closes the window unless the game handles it
};

struct State {
    bool initialised = false;
    std::string lastError;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    PlatformWindowProc proc = nullptr;
    bool destroying = false;

    const PlatformMenu* menuBar = nullptr;
    bool menuBarAttached = false;
    std::map<int32_t, bool> checks;
    PlatformFont* controlFont = nullptr;

    std::vector<uint32_t> game; // the last presented picture, ARGB, 640 x 480 top-down
    std::vector<SdlOverlay*> overlays;

    std::deque<Queued> queue;
    bool paintPending = false;
    bool quitPosted = false;
    int32_t exitCode = 0;
    std::map<int32_t, Timer> timers;
    std::vector<int32_t> pendingTimers;

    bool altDown = false;
    bool altAlone = false; // Alt went down and nothing else happened since

    bool fullScreen = false;
    int32_t savedX = 0;
    int32_t savedY = 0;
    int32_t savedWidth = SDL_CANVAS_WIDTH;
    int32_t savedHeight = SDL_CANVAS_HEIGHT;
};

extern State state;
extern volatile sig_atomic_t closeSignalled;

// Queue and timers (sdl_events.cpp).
uint32_t interval(const Timer& timer);
void collectDueTimers();
// Milliseconds until the next timer is due, at most `limit`.
uint32_t untilNextTimer(uint32_t limit);
int deliver(const PlatformEvent& event);
void deliverPaint();
void push(const PlatformEvent& event);
void pushClose();
void pushOpenMenu(int32_t index, bool fromKeyboard);

// Input (sdl_events.cpp).
bool isAlt(SDL_Keycode key);
// Window coordinates to canvas coordinates; false outside the picture, or,
// with `clamp` in full screen, the nearest point of the picture (the black
// bars belong to the game's area as far as the player can tell).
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
SDL_Rect fullScreenTarget();
// Shows the texture as it is (after an expose, or after composing).
void drawTexture();
void showTexture();
// Draws the bar, the picture and any overlays into the texture, then shows
// it. Only canvas rows first..last (inclusive) are uploaded when nothing is
// drawn over the picture, so a frame that changed one line costs one line.
void composeRows(int32_t first, int32_t last);
void compose();

// Window (sdl_window.cpp).
void destroyWindowObjects();

} // namespace sdl_backend
