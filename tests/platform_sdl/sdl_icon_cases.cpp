// The SDL window's icon list in a real X server: every size a desktop shows,
// each drawn from the one 32 x 32 picture the game gives, pixel for pixel
// where the size is a whole multiple of it.
#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"

#include <gtest/gtest.h>

// After GoogleTest: the X11 headers that SDL_syswm.h brings define macros
// such as None that GoogleTest's own headers use as names.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TAVINE_TEST_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int iconProc(const PlatformEvent& event) {
    if (event.type == PLATFORM_EVENT_DESTROY) {
        platformPostQuit(0);
    }
    return event.type == PLATFORM_EVENT_PAINT ? 0 : 1;
}

// Each pixel its own colour, the right half half-transparent.
std::vector<uint8_t> fixtureIcon() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            rgba.insert(rgba.end(), {uint8_t(x * 8), uint8_t(y * 8), uint8_t(255 - x - y), uint8_t(x < 16 ? 255 : 128)});
        }
    }
    return rgba;
}

uint32_t argbOf(const std::vector<uint8_t>& rgba, int x, int y) {
    const uint8_t* p = rgba.data() + (y * 32 + x) * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

} // namespace

TEST(SdlWindowIcon, WindowCarriesTheIconAtEachDesktopSizeFromOnePicture) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0' || platformInit() != 1) {
        GTEST_SKIP() << "no X display available";
    }
    const std::vector<uint8_t> icon = fixtureIcon();
    PlatformWindowDesc desc{"Tavine", icon.data(), nullptr, iconProc};
    ASSERT_EQ(platformCreateWindow(desc), 1) << platformLastError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(sdlWindow(), &info), SDL_TRUE);
    if (info.subsystem != SDL_SYSWM_X11) {
        platformShutdown();
        GTEST_SKIP() << "not an X11 window";
    }

    Display* x = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(x, info.info.x11.window, XInternAtom(x, "_NET_WM_ICON", False), 0, 1L << 24, False,
                                 XA_CARDINAL, &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    // Format 32 comes as longs, one value apiece.
    std::vector<unsigned long> values(reinterpret_cast<unsigned long*>(data),
                                      reinterpret_cast<unsigned long*>(data) + count);
    XFree(data);
    platformShutdown();
    EXPECT_EQ(format, 32);

    std::vector<int> sizes;
    int exactWrong = 0;
    for (size_t at = 0; at + 2 <= values.size();) {
        const unsigned long w = values[at], h = values[at + 1];
        ASSERT_EQ(w, h) << "icon " << sizes.size() << " is not square";
        ASSERT_LE(at + 2 + w * h, values.size()) << "icon of " << w << " pixels cut short";
        sizes.push_back(int(w));
        if (w % 32 == 0) {
            const int factor = int(w / 32);
            for (unsigned long i = 0; i < w * h; ++i) {
                const int px = int(i % w), py = int(i / w);
                exactWrong += (values[at + 2 + i] & 0xFFFFFFFFul) != argbOf(icon, px / factor, py / factor);
            }
        }
        at += 2 + w * h;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128}));
    EXPECT_EQ(exactWrong, 0) << "the 32, 64 and 128 pixel icons are not the picture itself, pixel for pixel";
}

#endif
