// The window icon list. SDL hands the window system a single picture; on X11
// the window's _NET_WM_ICON may hold several, so it is written here directly
// with each size the desktops use.
#include "platform/sdl/sdl_icon.h"

#include "platform/common/icon_scale.h"

#include <SDL2/SDL_syswm.h>

#include <vector>

#if defined(TAVINE_SDL_X11_ICON) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define TAVINE_X11_ICON 1
#endif

namespace {

constexpr int32_t ICON_SOURCE_SIZE = 32;
constexpr int32_t ICON_SIZES[] = {16, 24, 32, 48, 64, 128};

} // namespace

void sdlSetWindowIconSizes(SDL_Window* window, const uint8_t* rgba32) {
    if (window == nullptr || rgba32 == nullptr) {
        return;
    }
#ifdef TAVINE_X11_ICON
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // Each icon is its width, its height and then its pixels as ARGB, one
    // 32-bit value apiece, which Xlib takes in a long.
    std::vector<long> list;
    for (int32_t size : ICON_SIZES) {
        const std::vector<uint8_t> rgba = iconScale(rgba32, ICON_SOURCE_SIZE, size);
        list.push_back(size);
        list.push_back(size);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const unsigned long argb = (unsigned long)rgba[i + 3] << 24 | (unsigned long)rgba[i] << 16 |
                                       (unsigned long)rgba[i + 1] << 8 | (unsigned long)rgba[i + 2];
            list.push_back(long(argb));
        }
    }
    Display* display = info.info.x11.display;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, info.info.x11.window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
    XFlush(display);
#endif
}
