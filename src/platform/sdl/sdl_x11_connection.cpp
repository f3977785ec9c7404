// The game's X connection beside SDL: an error handler that logs a protocol
// error instead of ending the game, and the modal loop's wait for events.
//
// SDL's own wait (SDL_WaitEventTimeout) wakes itself on X11 by sending the
// window an event from a second connection whenever an event arrives while
// it waits. When the window is destroyed just after (the exit command chosen
// from a menu, whose loop waits that way), the X server may take that send
// after the window has gone, and Xlib's default handler then ends the game
// with "BadWindow (X_SendEvent)". So the modal loop waits on the connection
// itself, and SDL's wait is used only where there is no X connection.
#include "platform/sdl/sdl_internal.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <poll.h>

#include <cstdio>

#if defined(TAVINE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#define TAVINE_X11_CONNECTION 1
#endif

namespace {

#ifdef TAVINE_X11_CONNECTION
// A request that failed (a window already gone, say) is told on standard
// error, once per kind of failure, and the game goes on.
int onXError(Display* display, XErrorEvent* error) {
    static unsigned long told[8] = {0};
    static int toldCount = 0;
    const unsigned long kind = (static_cast<unsigned long>(error->error_code) << 8) | error->request_code;
    for (int i = 0; i < toldCount; ++i) {
        if (told[i] == kind) {
            return 0;
        }
    }
    if (toldCount < 8) {
        told[toldCount++] = kind;
    }
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "tavine: X error (ignored, the game goes on): %s, request %u.%u, resource 0x%lx\n", text,
                 static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
                 static_cast<unsigned long>(error->resourceid));
    std::fflush(stderr);
    return 0;
}

int connectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return -1;
    }
    return ConnectionNumber(info.info.x11.display);
}
#endif

} // namespace

void sdlInstallXErrorHandler() {
#ifdef TAVINE_X11_CONNECTION
    XSetErrorHandler(onXError);
#endif
}

int sdlWaitEvent(SDL_Window* window, SDL_Event* event, int32_t timeout) {
    if (SDL_PollEvent(event) != 0) {
        return 1;
    }
#ifdef TAVINE_X11_CONNECTION
    // SDL_PollEvent has read everything Xlib had: what comes next comes
    // through the connection.
    const int connection = connectionOf(window);
    if (connection >= 0) {
        pollfd ready{connection, POLLIN, 0};
        poll(&ready, 1, timeout);
        return SDL_PollEvent(event);
    }
#else
    (void)window;
#endif
    return SDL_WaitEventTimeout(event, timeout);
}
