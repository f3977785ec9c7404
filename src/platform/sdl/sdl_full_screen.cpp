// The SDL backend's full screen. Where the desktop lays windows over the
// whole display itself (a window manager that follows the EWMH on X11, any
// Wayland compositor), the window asks it for full-screen state: it then
// covers the display from its origin above any panel, and the window
// manager puts the window back where it was, frame and all, on leaving.
// With no window manager the same window is made borderless and laid over
// the display, and moved back on leaving. The display mode is left alone.
#include "platform/sdl/sdl_window_state.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window a property of `window` names, or None (also when `window` has
// gone: the window manager that set it may have ended).
Window windowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        found = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

// A running window manager on X11 that says it supports full-screen state.
bool x11ManagerDoesFullScreen(Display* display) {
    XSync(display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreXError);
    Window root = DefaultRootWindow(display);
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Window manager = windowProperty(display, root, check);
    bool alive = manager != None && windowProperty(display, manager, check) == manager;
    bool supported = false;
    if (alive) {
        Atom wanted = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                               &type, &format, &count, &after, &data) == Success &&
            type == XA_ATOM && format == 32 && data != nullptr) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count && !supported; ++i) {
                supported = atoms[i] == wanted;
            }
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return alive && supported;
}

bool desktopDoesFullScreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) {
        return false;
    }
    switch (info.subsystem) {
    case SDL_SYSWM_X11:
        return x11ManagerDoesFullScreen(info.info.x11.display);
    case SDL_SYSWM_WAYLAND:
        return true;
    default:
        return false;
    }
}

} // namespace

using namespace sdl_backend;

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
    if (desktopDoesFullScreen(state.window)) {
        if (SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            return 0;
        }
        state.fullScreenByDesktop = true;
    } else {
        SDL_SetWindowBordered(state.window, SDL_FALSE);
        SDL_SetWindowPosition(state.window, bounds.x, bounds.y);
        SDL_SetWindowSize(state.window, bounds.w, bounds.h);
        state.fullScreenByDesktop = false;
    }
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
    if (state.fullScreenByDesktop) {
        // The window manager knows where the window was; moving it here as
        // well would count its frame twice.
        SDL_SetWindowFullscreen(state.window, 0);
    } else {
        SDL_SetWindowSize(state.window, state.savedWidth, state.savedHeight);
        SDL_SetWindowBordered(state.window, SDL_TRUE);
        SDL_SetWindowPosition(state.window, state.savedX, state.savedY);
    }
    state.fullScreen = false;
    state.fullScreenByDesktop = false;
    compose();
}
