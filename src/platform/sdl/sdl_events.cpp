// The SDL backend's events: SDL's events are turned into the game's events
// one at a time and dispatched in the order of platform/common/event_queue
// (queued events, then one pending paint, then due timers, one per id). What the window procedure
// leaves to the desktop (closing, the menu bar's keys) is done here too.
#include "platform/common/text_codec.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_window_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace sdl_backend {

void push(const PlatformEvent& event) { eventQueuePushEvent(event); }

void pushClose() {
    PlatformEvent close;
    close.type = PLATFORM_EVENT_CLOSE;
    push(close);
}

void pushOpenMenu(int32_t index, bool fromKeyboard) {
    EventQueueEntry entry;
    entry.action = SDL_QUEUED_OPEN_MENU;
    entry.argument = index;
    entry.flag = fromKeyboard;
    eventQueuePush(entry);
}

// ---------------------------------------------------------------- input

namespace {

int32_t mapKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return PLATFORM_KEY_RETURN;
    case SDLK_ESCAPE:
        return PLATFORM_KEY_ESCAPE;
    case SDLK_SPACE:
        return PLATFORM_KEY_SPACE;
    case SDLK_UP:
        return PLATFORM_KEY_UP;
    case SDLK_DOWN:
        return PLATFORM_KEY_DOWN;
    case SDLK_LEFT:
        return PLATFORM_KEY_LEFT;
    case SDLK_RIGHT:
        return PLATFORM_KEY_RIGHT;
    case SDLK_F10:
        return PLATFORM_KEY_F10;
    case SDLK_LALT:
    case SDLK_RALT:
        return PLATFORM_KEY_ALT;
    default:
        break;
    }
    if (key >= SDLK_a && key <= SDLK_z) {
        return PLATFORM_KEY_LETTER_A + (key - SDLK_a);
    }
    return PLATFORM_KEY_OTHER;
}

} // namespace

bool isAlt(SDL_Keycode key) { return key == SDLK_LALT || key == SDLK_RALT; }

bool windowToCanvas(int32_t x, int32_t y, int32_t* cx, int32_t* cy, bool clamp) {
    SDL_Surface* surface = pictureSurface();
    const SdlScale& scale = state.scale;
    if (surface == nullptr || scale.width <= 0 || scale.height <= 0) {
        return false;
    }
    // Mouse positions are in window points; the window may have more pixels.
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(state.window, &windowWidth, &windowHeight);
    int64_t px = windowWidth > 0 ? int64_t(x) * surface->w / windowWidth : x;
    int64_t py = windowHeight > 0 ? int64_t(y) * surface->h / windowHeight : y;
    int64_t gx = (px - scale.x) * scale.sourceWidth / scale.width;
    int64_t gy = (py - scale.y) * scale.sourceHeight / scale.height;
    if (clamp) {
        gx = std::clamp<int64_t>(px < scale.x ? 0 : gx, 0, scale.sourceWidth - 1);
        gy = std::clamp<int64_t>(py < scale.y ? 0 : gy, 0, scale.sourceHeight - 1);
    } else if (px < scale.x || py < scale.y || gx >= scale.sourceWidth || gy >= scale.sourceHeight) {
        return false;
    }
    SDL_Rect visible = sdlVisibleRect();
    *cx = static_cast<int32_t>(gx) + visible.x;
    *cy = static_cast<int32_t>(gy) + visible.y;
    return true;
}

bool isOurWindow(uint32_t windowId) { return state.window != nullptr && SDL_GetWindowID(state.window) == windowId; }

namespace {

void releaseAltAfterFocusLoss() { eventQueueAltReleased(&state.alt, true); }

// Ctrl with + or - makes the window a step larger or smaller, Ctrl+0 gives
// it its first size again (the keys of + and ; are one on Japanese
// keyboards). The character such a key also types is not the game's.
bool windowScaleKey(const SDL_Keysym& key) {
    if ((key.mod & KMOD_CTRL) == 0 || (key.mod & KMOD_ALT) != 0) {
        return false;
    }
    int32_t step = 0;
    switch (key.sym) {
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_SEMICOLON:
    case SDLK_KP_PLUS:
        step = 1;
        break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        step = -1;
        break;
    case SDLK_0:
    case SDLK_KP_0:
        step = 0;
        break;
    default:
        return false;
    }
    sdlStepWindowScale(step);
    state.scaleKeyText = true;
    return true;
}

bool isScaleKeyText(const char* text) { return text[0] != '\0' && text[1] == '\0' && std::strchr("+=;-0", text[0]); }

} // namespace

// Turns one SDL event into queued entries (often none).
void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        pushClose();
        break;
    case SDL_WINDOWEVENT:
        if (!isOurWindow(e.window.windowID)) {
            break;
        }
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            pushClose();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            showPicture();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            releaseAltAfterFocusLoss();
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
            if (sdlMenuBarHover(-1, -1)) {
                compose();
            }
        }
        break;
    case SDL_KEYDOWN: {
        state.scaleKeyText = false;
        if (windowScaleKey(e.key.keysym)) {
            break;
        }
        SDL_Keycode key = e.key.keysym.sym;
        PlatformEvent event;
        event.key = mapKey(key);
        event.type = eventQueueAltKeyDown(&state.alt, isAlt(key), e.key.repeat != 0, false);
        EventQueueEntry entry;
        entry.event = event;
        entry.flag = event.type == PLATFORM_EVENT_SYSTEM_KEY_DOWN && key == SDLK_F4; // Alt+F4
        eventQueuePush(entry);
        break;
    }
    case SDL_KEYUP:
        // Both Alt keys count as one.
        if (isAlt(e.key.keysym.sym) && (SDL_GetModState() & KMOD_ALT) == 0) {
            eventQueueAltReleased(&state.alt, false);
        }
        break;
    case SDL_TEXTINPUT:
    case SDL_SYSWMEVENT: {
        // The text of a scaling key (Ctrl with +, -, 0) is not the game's; key
        // presses read through the layout give none with Ctrl held.
        bool scaleKeyText = false;
        if (e.type == SDL_TEXTINPUT) {
            scaleKeyText = state.scaleKeyText && isScaleKeyText(e.text.text);
            state.scaleKeyText = false;
        }
        if (state.alt.down || scaleKeyText) {
            break;
        }
        std::vector<int32_t> typed;
        sdlKeyboardCharacters(e, &typed);
        for (int32_t point : typed) {
            PlatformEvent event;
            event.type = PLATFORM_EVENT_CHARACTER;
            event.character = point;
            push(event);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        if (!isOurWindow(e.motion.windowID)) {
            break;
        }
        int32_t cx = -1;
        int32_t cy = -1;
        if (!windowToCanvas(e.motion.x, e.motion.y, &cx, &cy)) {
            cx = cy = -1;
        }
        if (sdlMenuBarHover(cx, cy)) {
            compose();
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN: {
        if (!isOurWindow(e.button.windowID)) {
            break;
        }
        state.alt.alone = false;
        int32_t cx = 0;
        int32_t cy = 0;
        if (!windowToCanvas(e.button.x, e.button.y, &cx, &cy, e.button.button == SDL_BUTTON_RIGHT)) {
            break;
        }
        if (cy < SDL_BAR_HEIGHT) {
            int32_t index = sdlMenuBarItemAt(cx, cy);
            if (e.button.button == SDL_BUTTON_LEFT && index >= 0) {
                pushOpenMenu(index, false);
            }
            break;
        }
        if (e.button.button == SDL_BUTTON_RIGHT) {
            PlatformEvent event;
            event.type = PLATFORM_EVENT_RIGHT_BUTTON;
            event.x = cx;
            event.y = cy - SDL_BAR_HEIGHT;
            push(event);
        }
        break;
    }
    default:
        break;
    }
}

namespace {

// SDL reads the display connection when pumped; an idle tick pumps only when
// something may have come (sdl_wait.cpp). True when SDL's queue may hold
// events: after a pump, or when one was pushed since it was last found empty.
bool pumpSdlWhenDue() {
    if (sdlPumpDue()) {
        SDL_PumpEvents();
        sdlPumped();
        return true;
    }
    return sdlQueueTouched();
}

} // namespace

// Moves SDL's events into the queue until one gives something to dispatch,
// so that a menu opened by a click sees the events after the click itself.
void fetchFromSdl() {
    if (closeSignalled) {
        closeSignalled = 0;
        pushClose();
    }
    if (eventQueueHasEntries() || !state.initialised) {
        return;
    }
    if (!pumpSdlWhenDue()) {
        return;
    }
    SDL_Event e;
    while (!eventQueueHasEntries()) {
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) {
            return;
        }
        translate(e);
    }
    sdlQueueLeftHolding();
}

// What a desktop does with an event the procedure left to it.
void defaultProcessing(const PlatformEvent& event) {
    char letter = 0;
    if (!eventQueueDesktopOpensMenu(&state.alt, event, &letter) || !sdlMenuBarShown()) {
        return;
    }
    if (letter == 0) {
        sdlMenuBarRun(-1, true);
    } else if (int32_t index = sdlMenuBarAccelerator(letter); index >= 0) {
        state.alt.alone = false;
        sdlMenuBarRun(index, true);
    }
}

} // namespace sdl_backend

using namespace sdl_backend;

void platformPostQuit(int32_t exitCode) { eventQueuePostQuit(exitCode); }

void platformInvalidate() { eventQueueInvalidate(); }

void platformRepaintNow() { eventQueueRepaintNow(); }

// ---------------------------------------------------------------- events

namespace {

uint32_t ticks() { return SDL_GetTicks(); }

// An entry the game left to the desktop, or a bar menu to open.
void leftToDesktop(const EventQueueEntry& entry) {
    if (entry.action == SDL_QUEUED_OPEN_MENU) {
        if (sdlMenuBarShown()) {
            sdlMenuBarRun(entry.argument, entry.flag);
        }
    } else if (entry.flag) { // Alt+F4
        pushClose();
    } else {
        defaultProcessing(entry.event);
    }
}

void fetchToDispatch() {
    fetchFromSdl();
    // While events come, SDL is pumped on every look at the queue.
    sdlPumpSoon();
}

} // namespace

int platformEventWaiting() { return eventQueueFetchedWaiting(fetchFromSdl, ticks); }

int platformDispatchEvent(int32_t* exitCode) {
    return eventQueueFetchedDispatch(fetchToDispatch, ticks, leftToDesktop, exitCode);
}

// ---------------------------------------------------------------- timers

void platformSetTimer(int32_t id, uint32_t periodMilliseconds) {
    eventQueueSetTimer(id, periodMilliseconds, SDL_GetTicks());
}

void platformKillTimer(int32_t id) { eventQueueKillTimer(id); }
