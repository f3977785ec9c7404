// The SDL backend under a real X server (Xvfb in CI): events made from SDL's
// own events, timers, the modal message box and menus, full screen, and the
// plain refusal to start without a display.
#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>


#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last, and without the X macros that clash with GoogleTest's names.
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#define TAVINE_TEST_X11 1
#endif

// The graphics drivers SDL loads keep a few small allocations for the life
// of the process, which only look lost once the driver has been unloaded:
// keeping every library loaded lets the leak checker see them as in use.
// D-Bus, which SDL starts, keeps one such block of its own.
extern "C" int dlclose(void*) { return 0; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

std::vector<PlatformEvent> received;
int closeAnswer = 0;      // what the procedure answers to CLOSE
int keyAnswer = 1;        // ... to key events
bool quitOnDestroy = true;

int recordingProc(const PlatformEvent& event) {
    received.push_back(event);
    switch (event.type) {
    case PLATFORM_EVENT_CLOSE:
        return closeAnswer;
    case PLATFORM_EVENT_DESTROY:
        if (quitOnDestroy) {
            platformPostQuit(0);
        }
        return 1;
    case PLATFORM_EVENT_PAINT: {
        static std::vector<uint8_t> picture(640 * 480 * 3, 90);
        platformPresent(picture.data(), 640, 480, 640 * 3);
        return 0;
    }
    case PLATFORM_EVENT_KEY_DOWN:
    case PLATFORM_EVENT_SYSTEM_KEY_DOWN:
    case PLATFORM_EVENT_SYSTEM_KEY_UP:
        return keyAnswer;
    default:
        return 1;
    }
}

const char BLINK[] = "\x82\xDC\x82\xCE\x82\xBD\x82\xAB(&W)"; // まばたき(&W)
const char SOUND[] = "\x8C\xF8\x89\xCA\x89\xB9(&S)";         // 効果音(&S)
const char ACTION[] = "\x83\x41\x83\x4E\x83\x56\x83\x87\x83\x93(&A)"; // アクション(&A)
const PlatformMenuItem actionItems[] = {{BLINK, 102, nullptr, 0}, {SOUND, 103, nullptr, 0}};
const PlatformMenuItem mainItems[] = {{"&Full", 107, nullptr, 0}, {"&Credit", 101, nullptr, 0}};
const PlatformMenuItem barItems[] = {{"&Main", 0, mainItems, 2}, {ACTION, 0, actionItems, 2}};
const PlatformMenu bar = {barItems, 2};
const PlatformMenuItem popup = {"dummy", 0, barItems, 2};

bool displayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

const uint32_t PICTURE_GREY = 0x5A5A5A; // what recordingProc presents

struct Snapshot {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x] & 0xFFFFFFu; }
    // Pixels of the rectangle darker than mid-grey: text drawn there.
    int32_t darkIn(int32_t x0, int32_t y0, int32_t w, int32_t h) const {
        int32_t dark = 0;
        for (int32_t y = y0; y < y0 + h; ++y) {
            for (int32_t x = x0; x < x0 + w; ++x) {
                uint32_t p = at(x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60) {
                    ++dark;
                }
            }
        }
        return dark;
    }
};

Snapshot snapshot() {
    Snapshot shot;
    EXPECT_TRUE(sdlSnapshot(&shot.pixels, &shot.width, &shot.height));
    return shot;
}

// Where the picture lies in a full-screen snapshot: the black bars around
// it are found along the middle row and column.
SDL_Rect pictureOnScreen(const Snapshot& shot) {
    SDL_Rect r{0, 0, 0, 0};
    while (r.x < shot.width / 2 && shot.at(r.x, shot.height / 2) == 0u) {
        ++r.x;
    }
    while (r.y < shot.height / 2 && shot.at(shot.width / 2, r.y) == 0u) {
        ++r.y;
    }
    r.w = shot.width - 2 * r.x;
    r.h = shot.height - 2 * r.y;
    return r;
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        closeAnswer = 0;
        keyAnswer = 1;
        quitOnDestroy = true;
        if (!displayNamed() || platformInit() != 1) {
            GTEST_SKIP() << "no display available";
        }
        started = true;
        PlatformWindowDesc desc{"Tavine\x81\x60", nullptr, &bar, recordingProc};
        ASSERT_EQ(platformCreateWindow(desc), 1) << platformLastError();
        platformShowWindow();
        settle();
        received.clear();
    }
    void TearDown() override {
        if (started) {
            platformShutdown();
        }
    }

    // Lets the X server catch up and drops what the window's first moments gave.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            drain();
            SDL_Delay(5);
        }
    }

    // Dispatches everything waiting; returns the quit result if one came.
    int drain() {
        int32_t code = 0;
        int result = 0;
        for (int i = 0; i < 1000 && platformEventWaiting() == 1; ++i) {
            result = platformDispatchEvent(&code);
            if (result == -1) {
                return -1;
            }
        }
        return result;
    }

    std::vector<PlatformEvent> receivedOf(PlatformEventType type) {
        std::vector<PlatformEvent> out;
        for (const PlatformEvent& e : received) {
            if (e.type == type) {
                out.push_back(e);
            }
        }
        return out;
    }

    static void pushKey(SDL_Keycode key, bool down, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }

    static void pushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }

    bool started = false;
};

TEST_F(SdlWindow, KeysAndTextBecomeKeyAndCharacterEvents) {
    const struct {
        SDL_Keycode key;
        int32_t expected;
    } cases[] = {{SDLK_RETURN, PLATFORM_KEY_RETURN}, {SDLK_KP_ENTER, PLATFORM_KEY_RETURN},
                 {SDLK_ESCAPE, PLATFORM_KEY_ESCAPE}, {SDLK_SPACE, PLATFORM_KEY_SPACE},
                 {SDLK_UP, PLATFORM_KEY_UP},         {SDLK_DOWN, PLATFORM_KEY_DOWN},
                 {SDLK_LEFT, PLATFORM_KEY_LEFT},     {SDLK_RIGHT, PLATFORM_KEY_RIGHT},
                 {SDLK_a, PLATFORM_KEY_LETTER_A},    {SDLK_z, PLATFORM_KEY_LETTER_A + 25},
                 {SDLK_F1, PLATFORM_KEY_OTHER}};
    for (const auto& c : cases) {
        pushKey(c.key, true);
    }
    drain();
    std::vector<PlatformEvent> keys = receivedOf(PLATFORM_EVENT_KEY_DOWN);
    ASSERT_EQ(keys.size(), std::size(cases));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, cases[i].expected) << i;
    }
    received.clear();
    pushKey(SDLK_a, true);
    pushText("a");
    pushText("\xE3\x81\x82x"); // あx: one event per code point
    drain();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].type, PLATFORM_EVENT_KEY_DOWN);
    EXPECT_EQ(received[1].type, PLATFORM_EVENT_CHARACTER);
    EXPECT_EQ(received[1].character, 'a');
    EXPECT_EQ(received[2].character, 0x3042);
    EXPECT_EQ(received[3].character, 'x');
}

TEST_F(SdlWindow, AltMakesSystemKeysAndSwallowsText) {
    pushKey(SDLK_LALT, true);
    pushKey(SDLK_RETURN, true);
    pushText("q");
    pushKey(SDLK_LALT, false);
    pushKey(SDLK_RETURN, true);
    drain();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].type, PLATFORM_EVENT_SYSTEM_KEY_DOWN);
    EXPECT_EQ(received[0].key, PLATFORM_KEY_ALT);
    EXPECT_EQ(received[1].type, PLATFORM_EVENT_SYSTEM_KEY_DOWN);
    EXPECT_EQ(received[1].key, PLATFORM_KEY_RETURN);
    EXPECT_EQ(received[2].type, PLATFORM_EVENT_SYSTEM_KEY_UP);
    EXPECT_EQ(received[2].key, PLATFORM_KEY_ALT);
    EXPECT_EQ(received[3].type, PLATFORM_EVENT_KEY_DOWN);
    EXPECT_EQ(received[3].key, PLATFORM_KEY_RETURN);
}

#ifdef TAVINE_TEST_X11
// What the window system says of the game's window (the one SDL window the
// fixture made); false when there is no such window or SDL cannot say.
bool gameWindowInfo(SDL_SysWMinfo* info) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 4096 && window == nullptr; ++id) {
        window = SDL_GetWindowFromID(id);
    }
    SDL_VERSION(&info->version);
    return window != nullptr && SDL_GetWindowWMInfo(window, info) == SDL_TRUE;
}

// On X11 the characters come from the key presses through the keyboard
// layout, past any input method: the layout's shifted characters, capitals,
// and no character for a key held with Ctrl or Alt.
TEST_F(SdlWindow, KeyPressesTypeTheLayoutsCharacters) {
    SDL_SysWMinfo info;
    ASSERT_TRUE(gameWindowInfo(&info));
    if (info.subsystem != SDL_SYSWM_X11) {
        GTEST_SKIP() << "not an X11 window";
    }
    Display* display = info.info.x11.display;
    auto press = [&](KeySym symbol, unsigned int modifiers) {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = display;
        event.xkey.window = info.info.x11.window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.same_screen = 1;
        event.xkey.time = CurrentTime;
        event.xkey.state = modifiers;
        event.xkey.keycode = XKeysymToKeycode(display, symbol);
        XSendEvent(display, info.info.x11.window, 0, KeyPressMask, &event);
        event.xkey.type = KeyRelease;
        XSendEvent(display, info.info.x11.window, 0, KeyReleaseMask, &event);
    };
    const struct {
        KeySym symbol;
        unsigned int modifiers;
    } keys[] = {{XK_k, 0}, {XK_1, ShiftMask}, {XK_a, ShiftMask}, {XK_minus, 0}, {XK_a, ControlMask}, {XK_slash, 0}};
    for (const auto& key : keys) {
        press(key.symbol, key.modifiers);
    }
    XFlush(display);
    std::vector<int32_t> typed;
    for (int i = 0; i < 100 && typed.size() < 5; ++i) {
        drain();
        typed.clear();
        for (const PlatformEvent& e : receivedOf(PLATFORM_EVENT_CHARACTER)) {
            typed.push_back(e.character);
        }
        SDL_Delay(5);
    }
    EXPECT_EQ(typed, (std::vector<int32_t>{'k', '!', 'A', '-', '/'}));
}

#if defined(__linux__)
// A key that comes while the loop sleeps ends the sleep, as a message ends
// the Windows build's: the key is taken when it arrives, not when the sleep
// would have ended. The key comes from another client of the server, sent
// while the loop is asleep in a sleep far longer than any wait for it.
TEST_F(SdlWindow, AKeyFromTheServerEndsTheSleep) {
    SDL_SysWMinfo info;
    ASSERT_TRUE(gameWindowInfo(&info));
    if (info.subsystem != SDL_SYSWM_X11) {
        GTEST_SKIP() << "not an X11 window";
    }
    settle();
    received.clear();
    const Window target = info.info.x11.window;
    // Opened and closed here: the sender thread only sends through it.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    std::thread sender([target, other] {
        SDL_Delay(100); // the loop is asleep by now, or soon
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = other;
        event.xkey.window = target;
        event.xkey.root = DefaultRootWindow(other);
        event.xkey.same_screen = 1;
        event.xkey.keycode = XKeysymToKeycode(other, XK_k);
        XSendEvent(other, target, 0, KeyPressMask, &event);
        XFlush(other);
    });
    // Each sleep would last 20 s; something else the server sends may end
    // one early, so the loop sleeps again until the key is in.
    const uint32_t start = platformMilliseconds();
    while (receivedOf(PLATFORM_EVENT_CHARACTER).empty() && platformMilliseconds() - start < 60000) {
        platformSleep(20000);
        drain();
    }
    const uint32_t took = platformMilliseconds() - start;
    sender.join();
    XCloseDisplay(other);
    ASSERT_FALSE(receivedOf(PLATFORM_EVENT_CHARACTER).empty());
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_CHARACTER)[0].character, 'k');
    EXPECT_LT(took, 20000u) << "the key waited for the end of the sleep";
}
#endif
#endif

TEST_F(SdlWindow, TimerComesDueOncePerIdWhateverTheDelay) {
    platformSetTimer(1, 10);
    SDL_Delay(80);
    drain();
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_TIMER).size(), 1u);
    platformKillTimer(1);
    SDL_Delay(30);
    received.clear();
    drain();
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_TIMER).empty());
}

TEST_F(SdlWindow, InvalidateGivesOnePaintAndRepaintNowPaintsAtOnce) {
    platformInvalidate();
    platformInvalidate();
    drain();
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_PAINT).size(), 1u);
    received.clear();
    platformRepaintNow();
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_PAINT).size(), 1u);
}

TEST_F(SdlWindow, RightButtonArrivesInGameCoordinates) {
    SDL_Window* window = sdlWindow();
    ASSERT_NE(window, nullptr);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 100;
    e.button.y = 122; // the bar strip is 22 pixels high
    SDL_PushEvent(&e);
    drain();
    std::vector<PlatformEvent> clicks = receivedOf(PLATFORM_EVENT_RIGHT_BUTTON);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].x, 100);
    EXPECT_EQ(clicks[0].y, 100);
}

TEST_F(SdlWindow, RightButtonInFullScreenIsScaledAndTheBarsCountAsTheEdge) {
    ASSERT_EQ(platformEnterFullScreen(), 1);
    settle();
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow(), &w, &h);
    SDL_Rect picture = pictureOnScreen(snapshot());
    ASSERT_EQ(picture.w * 3, picture.h * 4);
    int32_t pictureWidth = picture.w;
    int32_t pictureHeight = picture.h;
    int32_t left = picture.x;
    int32_t top = picture.y;
    const struct {
        int32_t x, y, gameX, gameY;
    } cases[] = {{w / 2, h / 2, 320, 240},
                 {left + pictureWidth / 4, top + pictureHeight / 4, 160, 120},
                 {0, 0, 0, 0},
                 {w - 1, h - 1, 639, 479}};
    for (const auto& c : cases) {
        received.clear();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(sdlWindow());
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.state = SDL_PRESSED;
        e.button.x = c.x;
        e.button.y = c.y;
        SDL_PushEvent(&e);
        drain();
        std::vector<PlatformEvent> clicks = receivedOf(PLATFORM_EVENT_RIGHT_BUTTON);
        ASSERT_EQ(clicks.size(), 1u) << c.x << "," << c.y;
        EXPECT_NEAR(clicks[0].x, c.gameX, 1) << c.x << "," << c.y;
        EXPECT_NEAR(clicks[0].y, c.gameY, 1) << c.x << "," << c.y;
    }
    platformLeaveFullScreen();
}

TEST_F(SdlWindow, CloseLeftToDefaultDestroysTheWindowAndQuits) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_EQ(drain(), -1);
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].type, PLATFORM_EVENT_CLOSE);
    EXPECT_EQ(received[1].type, PLATFORM_EVENT_DESTROY);
}

TEST_F(SdlWindow, AltF4LeftToDefaultClosesTheWindow) {
    keyAnswer = 0;
    pushKey(SDLK_LALT, true);
    pushKey(SDLK_F4, true);
    EXPECT_EQ(drain(), -1);
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_CLOSE).size(), 1u);
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_DESTROY).size(), 1u);
}

TEST_F(SdlWindow, TerminationSignalBecomesClose) {
    closeAnswer = 1; // the game keeps its window
    std::raise(SIGTERM);
    drain();
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_CLOSE).size(), 1u);
    std::raise(SIGINT);
    drain();
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_CLOSE).size(), 2u);
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_DESTROY).empty());
}

TEST_F(SdlWindow, MessageBoxLetsOnlyPaintAndTimersThroughAndClosesOnEnter) {
    platformSetTimer(1, 1);
    SDL_Delay(5);
    pushKey(SDLK_x, true); // the box's, not the game's
    pushKey(SDLK_RETURN, true);
    platformMessageBox("line\none", "credit", PLATFORM_MESSAGE_OWNED);
    for (const PlatformEvent& event : received) {
        EXPECT_TRUE(event.type == PLATFORM_EVENT_TIMER || event.type == PLATFORM_EVENT_PAINT) << event.type;
    }
    EXPECT_FALSE(receivedOf(PLATFORM_EVENT_TIMER).empty());
    platformKillTimer(1);
}

TEST_F(SdlWindow, PopupChoiceArrivesAsCommandAfterItCloses) {
    pushKey(SDLK_DOWN, true);  // "&Main"
    pushKey(SDLK_RIGHT, true); // its items, the first highlighted
    pushKey(SDLK_DOWN, true);  // "&Credit"
    pushKey(SDLK_RETURN, true);
    const int32_t checked[] = {102};
    platformTrackPopupMenu(&popup, checked, 1, 10, 10);
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_COMMAND).empty());
    drain();
    std::vector<PlatformEvent> commands = receivedOf(PLATFORM_EVENT_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, 101);
}

TEST_F(SdlWindow, PopupClosedWithEscapePostsNothing) {
    pushKey(SDLK_DOWN, true);
    pushKey(SDLK_ESCAPE, true);
    platformTrackPopupMenu(&popup, nullptr, 0, 600, 470); // near the corner: it flips
    drain();
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_COMMAND).empty());
}

TEST_F(SdlWindow, AltWithAMenuLetterOpensThatMenu) {
    keyAnswer = 0; // left to the default processing
    pushKey(SDLK_LALT, true);
    pushKey(SDLK_a, true);    // アクション(&A), its first item highlighted
    pushKey(SDLK_LALT, false);
    pushKey(SDLK_s, true);    // 効果音(&S)
    drain();
    std::vector<PlatformEvent> commands = receivedOf(PLATFORM_EVENT_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, 103);
    // The game saw Alt go down, so it hears it come up.
    std::vector<PlatformEvent> ups = receivedOf(PLATFORM_EVENT_SYSTEM_KEY_UP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].key, PLATFORM_KEY_ALT);
    // The letters were the menu's.
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_CHARACTER).empty());
}

TEST_F(SdlWindow, F10ActivatesTheBarForTheArrowKeys) {
    keyAnswer = 0;
    pushKey(SDLK_F10, true);
    pushKey(SDLK_RIGHT, true);  // アクション
    pushKey(SDLK_DOWN, true);   // drops down with まばたき highlighted
    pushKey(SDLK_RETURN, true);
    drain();
    std::vector<PlatformEvent> commands = receivedOf(PLATFORM_EVENT_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, 102);
}

TEST_F(SdlWindow, AltAloneActivatesTheBarAndEscapeLeavesIt) {
    keyAnswer = 0;
    pushKey(SDLK_LALT, true);
    pushKey(SDLK_LALT, false);
    pushKey(SDLK_ESCAPE, true);
    pushKey(SDLK_RETURN, true); // the game's again
    drain();
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_COMMAND).empty());
    std::vector<PlatformEvent> keys = receivedOf(PLATFORM_EVENT_KEY_DOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, PLATFORM_KEY_RETURN);
}

TEST_F(SdlWindow, MenuBarMarksAndAttachment) {
    EXPECT_EQ(platformMenuBarAttached(), 1);
    platformCheckMenuItem(102, 1);
    EXPECT_EQ(platformMenuItemChecked(102), 1);
    EXPECT_EQ(platformMenuItemChecked(103), 0);
    platformDetachMenuBar();
    EXPECT_EQ(platformMenuBarAttached(), 0);
    platformAttachMenuBar();
    EXPECT_EQ(platformMenuBarAttached(), 1);
}

TEST_F(SdlWindow, FullScreenCoversTheDisplayAndLeavingRestoresTheWindow) {
    SDL_Window* window = sdlWindow();
    ASSERT_NE(window, nullptr);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 502);
    ASSERT_EQ(platformEnterFullScreen(), 1);
    SDL_Rect bounds;
    SDL_GetDisplayBounds(0, &bounds);
    int fw = 0, fh = 0;
    SDL_GetWindowSize(window, &fw, &fh);
    EXPECT_EQ(fw, bounds.w);
    EXPECT_EQ(fh, bounds.h);
    settle();
    platformLeaveFullScreen();
    settle();
    int x2 = 0, y2 = 0, w2 = 0, h2 = 0;
    SDL_GetWindowPosition(window, &x2, &y2);
    SDL_GetWindowSize(window, &w2, &h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
}

// On X11 the picture goes to the server as shared-memory images: neither
// OpenGL nor a graphics driver is loaded to show it.
TEST_F(SdlWindow, ShowingThePictureLoadsNoOpenGL) {
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
        GTEST_SKIP() << "not on X11";
    }
    platformInvalidate();
    drain();
    FILE* maps = std::fopen("/proc/self/maps", "r");
    ASSERT_NE(maps, nullptr);
    char line[4096];
    std::vector<std::string> graphics;
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        for (const char* name : {"libGL", "libEGL", "libGLX", "_dri.so", "libLLVM", "libvulkan"}) {
            if (std::strstr(line, name) != nullptr) {
                graphics.push_back(line);
            }
        }
    }
    std::fclose(maps);
    EXPECT_TRUE(graphics.empty()) << graphics.front();
}

// Ctrl with + and - step the window through whole multiples of its size;
// the picture, the bar and the clicks follow, and the keys are not the game's.
TEST_F(SdlWindow, CtrlPlusAndMinusStepTheWindowScaleAndClicksFollowIt) {
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    if (usable.w < 1280 || usable.h < 1004) {
        GTEST_SKIP() << "the display has no room for a window twice as large";
    }
    auto windowSize = [] {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlWindow(), &w, &h);
        return std::pair{w, h};
    };
    auto step = [&](SDL_Keycode key, const char* text) {
        pushKey(key, true, KMOD_LCTRL);
        pushText(text);
        pushKey(key, false, KMOD_LCTRL);
        drain();
        settle();
    };
    step(SDLK_EQUALS, "=");
    EXPECT_EQ(windowSize(), (std::pair{1280, 1004}));
    Snapshot shot = snapshot();
    ASSERT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.at(0, 44), PICTURE_GREY);
    EXPECT_EQ(shot.at(1279, 1003), PICTURE_GREY);
    EXPECT_GT(shot.darkIn(0, 0, 400, 42), 80); // the bar's texts, twice as large
    received.clear();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(sdlWindow());
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 2 * 100;
    e.button.y = 2 * (22 + 50);
    SDL_PushEvent(&e);
    drain();
    std::vector<PlatformEvent> clicks = receivedOf(PLATFORM_EVENT_RIGHT_BUTTON);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].x, 100);
    EXPECT_EQ(clicks[0].y, 50);
    step(SDLK_MINUS, "-");
    EXPECT_EQ(windowSize(), (std::pair{640, 502}));
    step(SDLK_KP_PLUS, "+");
    step(SDLK_0, "0");
    EXPECT_EQ(windowSize(), (std::pair{640, 502}));
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_KEY_DOWN).empty());
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_CHARACTER).empty());
    // The same characters typed without Ctrl are the game's.
    pushKey(SDLK_MINUS, true);
    pushText("-");
    drain();
    ASSERT_EQ(receivedOf(PLATFORM_EVENT_CHARACTER).size(), 1u);
    EXPECT_EQ(receivedOf(PLATFORM_EVENT_CHARACTER)[0].character, '-');
}

#ifdef TAVINE_TEST_X11
// Ctrl with + from a window the player has dragged to a size of their own:
// the next whole step when the display has room for it, else nothing, never
// a step smaller; Ctrl with - from there, the step below. The sizes are the
// X server's, asked after the key has been handled.
TEST_F(SdlWindow, CtrlPlusNeverShrinksADraggedWindow) {
    SDL_SysWMinfo info;
    ASSERT_TRUE(gameWindowInfo(&info));
    if (info.subsystem != SDL_SYSWM_X11) {
        GTEST_SKIP() << "not an X11 window";
    }
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(sdlWindow(), &top, &left, &bottom, &right);
    const int roomWidth = usable.w - left - right;
    const int roomHeight = usable.h - top - bottom;
    if (roomWidth < 1280 || roomHeight < 1020 || roomWidth >= 3 * 640 || roomHeight >= 3 * 502) {
        GTEST_SKIP() << "the cases are for a display with room for the second step and not the third";
    }
    Display* display = info.info.x11.display;
    auto serverSize = [&] {
        XSync(display, 0);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, info.info.x11.window, &attributes);
        return std::pair{attributes.width, attributes.height};
    };
    const struct {
        const char* what;
        int width, height; // as dragged
        SDL_Keycode key;
        const char* text;
        std::pair<int, int> expected;
    } cases[] = {
        {"between the first two steps, +", 900, 800, SDLK_EQUALS, "=", {1280, 1004}},
        {"past the second step with no room for the third, +", 1280, 1020, SDLK_EQUALS, "=", {1280, 1020}},
        {"past the second step, keypad +", 1280, 1020, SDLK_KP_PLUS, "+", {1280, 1020}},
        {"past the second step, -", 1280, 1020, SDLK_MINUS, "-", {640, 502}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_SetWindowSize(sdlWindow(), c.width, c.height);
        for (int i = 0; i < 400 && serverSize() != std::pair{c.width, c.height}; ++i) {
            drain();
            SDL_Delay(5);
        }
        ASSERT_EQ(serverSize(), (std::pair{c.width, c.height}));
        drain();
        pushKey(c.key, true, KMOD_LCTRL);
        pushText(c.text);
        pushKey(c.key, false, KMOD_LCTRL);
        drain();
        EXPECT_EQ(serverSize(), c.expected);
    }
    EXPECT_TRUE(receivedOf(PLATFORM_EVENT_CHARACTER).empty());
}
#endif

TEST_F(SdlWindow, SecondSignalBeforeTheFirstIsSeenEndsTheProcess) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::raise(SIGTERM); // not yet looked at by the frame loop
        std::raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST_F(SdlWindow, WindowShowsTheBarAboveThePicture) {
    Snapshot shot = snapshot();
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 502);
    EXPECT_EQ(shot.at(0, 22), PICTURE_GREY);
    EXPECT_EQ(shot.at(639, 501), PICTURE_GREY);
    EXPECT_NE(shot.at(320, 10), PICTURE_GREY);
    EXPECT_GT(shot.darkIn(0, 0, 200, 21), 20);      // the bar's item texts
    EXPECT_EQ(shot.darkIn(400, 0, 240, 21), 0);     // and nothing past them
    platformDetachMenuBar();
    shot = snapshot();
    EXPECT_EQ(shot.darkIn(0, 0, 200, 21), 0);
}

// The accelerator letter of each bar item is underlined: the bar with "&"
// in its texts differs from the same texts without it by one short line
// under each letter, and nowhere else.
TEST_F(SdlWindow, MenuBarUnderlinesTheAcceleratorLetters) {
    Snapshot marked = snapshot();
    const char ACTION_PLAIN[] = "\x83\x41\x83\x4E\x83\x56\x83\x87\x83\x93(A)"; // アクション(A)
    const PlatformMenuItem plainItems[] = {{"Main", 0, mainItems, 2}, {ACTION_PLAIN, 0, actionItems, 2}};
    const PlatformMenu plainBar = {plainItems, 2};
    platformSetMenuBar(&plainBar);
    Snapshot plain = snapshot();
    platformSetMenuBar(&bar);
    ASSERT_EQ(marked.width, plain.width);
    std::vector<std::pair<int32_t, int32_t>> runs; // (row, length) of each run of changed pixels
    std::vector<int32_t> starts;
    for (int32_t y = 0; y < 22; ++y) {
        int32_t run = 0;
        for (int32_t x = 0; x <= 640; ++x) {
            bool differs = x < 640 && marked.at(x, y) != plain.at(x, y);
            if (differs) {
                ++run;
            } else if (run > 0) {
                runs.emplace_back(y, run);
                starts.push_back(x - run);
                run = 0;
            }
        }
    }
    ASSERT_EQ(runs.size(), 2u) << "one underline under each of the two accelerator letters";
    EXPECT_EQ(runs[0].first, runs[1].first) << "both on the same row";
    EXPECT_GE(runs[0].first, 12);
    for (const auto& run : runs) {
        EXPECT_GE(run.second, 5);
        EXPECT_LE(run.second, 12);
    }
    EXPECT_LT(starts[0], 30);   // under the M of "Main", the bar's first letter
    EXPECT_GT(starts[1], 100);  // under the A of "(A)", near the end of the second item
}

Snapshot seenInsideBox;
bool snapshotOnTimer = false;

int snapshottingProc(const PlatformEvent& event) {
    if (event.type == PLATFORM_EVENT_TIMER && snapshotOnTimer) {
        snapshotOnTimer = false;
        seenInsideBox = snapshot();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
        return 1;
    }
    return recordingProc(event);
}

TEST_F(SdlWindow, MessageBoxIsDrawnOverThePicture) {
    platformShutdown();
    ASSERT_EQ(platformInit(), 1);
    PlatformWindowDesc desc{"t", nullptr, &bar, snapshottingProc};
    ASSERT_EQ(platformCreateWindow(desc), 1);
    platformShowWindow();
    snapshotOnTimer = true;
    platformSetTimer(1, 1);
    platformMessageBox("A rather long line of text in the box", "credit", PLATFORM_MESSAGE_WARNING);
    ASSERT_EQ(seenInsideBox.width, 640);
    EXPECT_NE(seenInsideBox.at(320, 262), PICTURE_GREY); // the panel in the middle
    EXPECT_EQ(seenInsideBox.at(5, 400), PICTURE_GREY);   // the picture around it
    EXPECT_GT(seenInsideBox.darkIn(100, 150, 440, 200), 100);
    platformKillTimer(1);
    Snapshot after = snapshot();
    EXPECT_EQ(after.at(320, 262), PICTURE_GREY); // gone once closed
}

// A line wider than the window wraps at its spaces: the box keeps to the
// window, and grows a row for every line the text now takes.
TEST_F(SdlWindow, MessageBoxWrapsLinesWiderThanTheWindow) {
    platformShutdown();
    ASSERT_EQ(platformInit(), 1);
    PlatformWindowDesc desc{"t", nullptr, &bar, snapshottingProc};
    ASSERT_EQ(platformCreateWindow(desc), 1);
    platformShowWindow();
    auto panelRows = [](const char* text) {
        snapshotOnTimer = true;
        platformSetTimer(1, 1);
        platformMessageBox(text, "Tavine", PLATFORM_MESSAGE_PLAIN);
        platformKillTimer(1);
        int32_t rows = 0;
        for (int32_t y = 0; y < seenInsideBox.height; ++y) {
            rows += seenInsideBox.at(320, y) != PICTURE_GREY ? 1 : 0;
        }
        return std::make_pair(rows, seenInsideBox.at(0, 240) == PICTURE_GREY);
    };
    const auto one = panelRows("one short line");
    std::string words;
    for (int i = 0; i < 30; ++i) {
        words += "folder "; // 210 characters: three lines of the window's width
    }
    const auto three = panelRows(words.c_str());
    EXPECT_TRUE(one.second);
    EXPECT_GE(three.first - one.first, 2 * 16) << one.first << " " << three.first;
    EXPECT_LE(three.first - one.first, 2 * 24) << one.first << " " << three.first;
}

TEST_F(SdlWindow, FullScreenScalesThePictureWithBlackBars) {
    ASSERT_EQ(platformEnterFullScreen(), 1);
    settle();
    Snapshot shot = snapshot();
    SDL_Rect bounds;
    SDL_GetDisplayBounds(0, &bounds);
    ASSERT_EQ(shot.width, bounds.w);
    ASSERT_EQ(shot.height, bounds.h);
    // The picture keeps 4:3, centred; the rest is black and there is no bar.
    // Its size is a whole multiple of 640 x 480, or it fills the display's
    // width or height.
    SDL_Rect picture = pictureOnScreen(shot);
    int32_t left = picture.x;
    int32_t top = picture.y;
    int32_t pictureWidth = picture.w;
    int32_t pictureHeight = picture.h;
    EXPECT_NEAR(pictureWidth * 3, pictureHeight * 4, 4);
    EXPECT_TRUE(pictureWidth % 640 == 0 || left == 0 || top == 0) << pictureWidth << "x" << pictureHeight;
    EXPECT_GE(pictureWidth, 640);
    EXPECT_EQ(shot.at(bounds.w / 2, bounds.h / 2), PICTURE_GREY);
    EXPECT_EQ(shot.at(left + 1, top + 1), PICTURE_GREY);
    EXPECT_EQ(shot.at(left + pictureWidth - 2, top + pictureHeight - 2), PICTURE_GREY);
    // Centred: the bars on the far sides are as wide as the near ones.
    EXPECT_EQ(shot.at(bounds.w - left - 1, bounds.h / 2), PICTURE_GREY);
    EXPECT_EQ(shot.at(bounds.w / 2, bounds.h - top - 1), PICTURE_GREY);
    if (left > 0) {
        EXPECT_EQ(shot.at(bounds.w - left, bounds.h / 2), 0u);
    }
    if (top > 0) {
        EXPECT_EQ(shot.at(bounds.w / 2, bounds.h - top), 0u);
    }
    platformLeaveFullScreen();
    settle();
    shot = snapshot();
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 502);
    EXPECT_GT(shot.darkIn(0, 0, 200, 21), 20);
}

// Runs everywhere: a child process without any display must be told why.
TEST(SdlStart, WithoutADisplayInitFailsAndSaysSo) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        int ok = platformInit();
        std::string error = platformLastError();
        _exit(ok == 0 && error.find("display") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

// The window shows exactly the picture last presented, whichever rows of it
// changed, whatever its size (black around a smaller one), and after the
// picture has been shown full screen and back in the window.
TEST_F(SdlWindow, EveryPresentShowsExactlyItsPicture) {
    struct Picture {
        int32_t width, height, stride;
        std::vector<uint8_t> bytes;
    };
    auto noise = [](int32_t width, int32_t height, int32_t stride, uint32_t seed) {
        Picture p{width, height, stride, std::vector<uint8_t>(size_t(stride) * height)};
        for (size_t i = 0; i < p.bytes.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            p.bytes[i] = static_cast<uint8_t>(seed >> 24);
        }
        return p;
    };
    auto expectShown = [](const Picture& p, const char* what) {
        Snapshot shot = snapshot();
        ASSERT_EQ(shot.width, 640) << what;
        int32_t wrong = 0;
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                uint32_t expected = 0;
                if (x < p.width && y < p.height) {
                    const uint8_t* b = p.bytes.data() + size_t(p.height - 1 - y) * p.stride + size_t(x) * 3;
                    expected = (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0];
                }
                if (shot.at(x, y + 22) != expected && wrong++ < 3) {
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << shot.at(x, y + 22)
                                  << ", presented " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    };
    Picture whole = noise(640, 480, 640 * 3, 1);
    platformPresent(whole.bytes.data(), 640, 480, whole.stride);
    expectShown(whole, "a whole new picture");
    for (int32_t row : {0, 100, 101, 479}) {
        for (int32_t x = 0; x < 640 * 3; ++x) {
            whole.bytes[size_t(row) * whole.stride + x] ^= 0x5A;
        }
    }
    platformPresent(whole.bytes.data(), 640, 480, whole.stride);
    expectShown(whole, "four rows changed");
    Picture small = noise(301, 203, 301 * 3 + 5, 2); // rows padded past their pixels
    platformPresent(small.bytes.data(), small.width, small.height, small.stride);
    expectShown(small, "a smaller picture");
    Picture again = noise(640, 480, 640 * 3, 3);
    platformPresent(again.bytes.data(), 640, 480, again.stride);
    expectShown(again, "the whole size again");
    ASSERT_EQ(platformEnterFullScreen(), 1);
    settle();
    platformLeaveFullScreen();
    settle();
    platformPresent(again.bytes.data(), 640, 480, again.stride);
    Picture after = noise(640, 480, 640 * 3, 4);
    platformPresent(after.bytes.data(), 640, 480, after.stride);
    expectShown(after, "after full screen");
}
