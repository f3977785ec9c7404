// The SDL backend's modal loop: menus and message boxes run in it as
// overlays drawn over the picture, while the game keeps its paint and its
// timers.
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_window_state.h"

#include <algorithm>

using namespace sdl_backend;

void sdlRunModal(SdlOverlay* overlay) {
    if (!sdlWindowAvailable()) {
        return;
    }
    bool altWasDown = state.alt.down;
    // Text typed before the overlay opened (the character of the key that
    // opened it) is still the game's, after the overlay has closed.
    SDL_PumpEvents();
    SDL_Event typed;
    while (sdlKeyboardTakeTyped(&typed)) {
        translate(typed);
    }
    state.overlays.push_back(overlay);
    compose();
    while (!overlay->done && state.window != nullptr) {
        SDL_Event e;
        int32_t wait = static_cast<int32_t>(eventQueueUntilNextTimer(SDL_GetTicks(), 20));
        if (sdlWaitEvent(state.window, &e, std::max<int32_t>(wait, 1)) != 0) {
            do {
                switch (e.type) {
                case SDL_QUIT:
                    overlay->cancel();
                    pushClose();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE && isOurWindow(e.window.windowID)) {
                        overlay->cancel();
                        pushClose();
                    } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                               e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        showPicture();
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        overlay->focusLost();
                    }
                    break;
                case SDL_KEYDOWN:
                    if (isAlt(e.key.keysym.sym)) {
                        state.alt.down = true;
                    }
                    overlay->key(e.key.keysym.sym);
                    break;
                case SDL_KEYUP:
                    if (isAlt(e.key.keysym.sym) && (SDL_GetModState() & KMOD_ALT) == 0) {
                        state.alt.down = false;
                    }
                    break;
                case SDL_MOUSEMOTION: {
                    int32_t cx = -1;
                    int32_t cy = -1;
                    if (isOurWindow(e.motion.windowID) && windowToCanvas(e.motion.x, e.motion.y, &cx, &cy)) {
                        overlay->mouseMove(cx, cy);
                    }
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    int32_t cx = -1;
                    int32_t cy = -1;
                    if (!isOurWindow(e.button.windowID) || !windowToCanvas(e.button.x, e.button.y, &cx, &cy)) {
                        cx = cy = -1;
                    }
                    overlay->mouseButton(cx, cy, e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
                    break;
                }
                default:
                    break;
                }
            } while (!overlay->done && SDL_PollEvent(&e) != 0);
        }
        if (closeSignalled) {
            closeSignalled = 0;
            overlay->cancel();
            pushClose();
        }
        // The game keeps its timers and its picture while the overlay is up.
        const uint32_t now = SDL_GetTicks();
        int32_t timerId = 0;
        while (state.window != nullptr && eventQueueTakeTimer(now, &timerId) == EVENT_QUEUE_TIMER) {
            PlatformEvent timer;
            timer.type = PLATFORM_EVENT_TIMER;
            timer.timerId = timerId;
            eventQueueDeliver(timer);
        }
        if (eventQueuePaintPending() && state.window != nullptr) {
            eventQueueDeliverPaint();
            overlay->dirty = false; // the game's present has drawn the overlay too
        }
        if (overlay->dirty && state.window != nullptr) {
            overlay->dirty = false;
            compose();
        }
    }
    state.overlays.erase(std::remove(state.overlays.begin(), state.overlays.end(), overlay), state.overlays.end());
    // The text of the key that closed the overlay (a menu letter, Space) is
    // the overlay's too, not the game's.
    SDL_PumpEvents();
    sdlKeyboardFlush();
    if (state.window != nullptr) {
        sdlMenuBarHover(-1, -1);
        compose();
    }
    // Alt let go while the overlay had the keyboard: the game still holds it down.
    if (altWasDown && !state.alt.down) {
        state.alt.alone = false;
        PlatformEvent up;
        up.type = PLATFORM_EVENT_SYSTEM_KEY_UP;
        up.key = PLATFORM_KEY_ALT;
        push(up);
    }
    state.alt.alone = false;
}
