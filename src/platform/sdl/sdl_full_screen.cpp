// The SDL backend's full screen.
#include "platform/sdl/sdl_window_state.h"

using namespace sdl_backend;

// Full screen is the same window made borderless and laid over the whole
// display it is on: this works the same with any window manager and with
// none, and leaves the display mode alone.
int platformEnterFullScreen() {
    if (state.window == nullptr) {
        return 0;
    }
    if (state.fullScreen) {
        return 1;
    }
    int display = SDL_GetWindowDisplayIndex(state.window);
    SDL_Rect bounds{0, 0, 0, 0};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        return 0;
    }
    SDL_GetWindowPosition(state.window, &state.savedX, &state.savedY);
    SDL_GetWindowSize(state.window, &state.savedWidth, &state.savedHeight);
    SDL_SetWindowBordered(state.window, SDL_FALSE);
    SDL_SetWindowPosition(state.window, bounds.x, bounds.y);
    SDL_SetWindowSize(state.window, bounds.w, bounds.h);
    SDL_RaiseWindow(state.window);
    state.fullScreen = true;
    sdlMenuBarHover(-1, -1);
    compose();
    return 1;
}

void platformLeaveFullScreen() {
    if (state.window == nullptr || !state.fullScreen) {
        return;
    }
    SDL_SetWindowSize(state.window, state.savedWidth, state.savedHeight);
    SDL_SetWindowBordered(state.window, SDL_TRUE);
    SDL_SetWindowPosition(state.window, state.savedX, state.savedY);
    state.fullScreen = false;
    compose();
}
