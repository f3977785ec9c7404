// Finding the game already running in a folder: every game window carries
// the folder it plays in as a property (_TAVINE_FOLDER, UTF-8), and a second
// game started there asks the window manager to activate that window
// (_NET_ACTIVE_WINDOW), and raises it where there is no window manager.
#include "platform/sdl/sdl_running_game.h"

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

#include <SDL2/SDL_syswm.h>

#include <cstring>
#include <string>

#if defined(TAVINE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define TAVINE_RUNNING_GAME_X11 1
#endif

#ifdef TAVINE_RUNNING_GAME_X11
namespace {

const char FOLDER_PROPERTY[] = "_TAVINE_FOLDER";

std::string windowFolder(Display* display, Window window, Atom property, Atom utf8) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    std::string folder;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, utf8, &type, &format, &count, &after, &value) ==
            Success &&
        value != nullptr) {
        if (type == utf8 && format == 8) {
            folder.assign(reinterpret_cast<const char*>(value), count);
        }
        XFree(value);
    }
    return folder;
}

// The top-level window (a window manager's frame, or the game's own window)
// whose subtree holds the game window marked with `folder`; 0 when none.
Window findGame(Display* display, Window parent, const std::string& folder, Atom property, Atom utf8, int depth,
                Window* client) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        if (windowFolder(display, children[i], property, utf8) == folder) {
            *client = children[i];
            found = children[i];
        } else if (depth < 2 && findGame(display, children[i], folder, property, utf8, depth + 1, client) != 0) {
            found = children[i];
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

} // namespace
#endif

void sdlMarkRunningGame(SDL_Window* window) {
#ifdef TAVINE_RUNNING_GAME_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    std::string folder = platformWorkingFolder();
    if (window == nullptr || folder.empty() || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    Atom property = XInternAtom(display, FOLDER_PROPERTY, False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, info.info.x11.window, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(folder.data()), static_cast<int>(folder.size()));
    XFlush(display);
#else
    (void)window;
#endif
}

int platformRaiseRunningGame() {
#ifdef TAVINE_RUNNING_GAME_X11
    std::string folder = platformWorkingFolder();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (folder.empty() || driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return 0;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0;
    }
    // The other game's window may go while it is asked to come forward.
    sdlInstallXErrorHandler();
    Atom property = XInternAtom(display, FOLDER_PROPERTY, False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window root = DefaultRootWindow(display);
    Window client = 0;
    Window top = findGame(display, root, folder, property, utf8, 0, &client);
    if (top != 0) {
        // The window manager's way (it may refuse, to keep focus where the
        // player is), then the plain restacking that works without one.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = client;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // asked by an application
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XMapRaised(display, top);
        XFlush(display);
    }
    XCloseDisplay(display);
    return top != 0 ? 1 : 0;
#else
    return 0;
#endif
}
