// The SDL backend's start and end, its clock, and the termination signals
// that become a close request. The window, its events, its picture and full
// screen are units of their own (sdl_window_state.h lists them).
#include "platform/common/text_raster.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_window_state.h"

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace sdl_backend {

State state;
volatile sig_atomic_t closeSignalled = 0;

namespace {

// Fontconfig reads its configuration and font caches while SDL connects to
// the display and the game reads its first picture: the menu bar of the
// first frame needs the font. It is work beside the game (platform.h), as a
// single piece: a process SDL's start forks (the session bus's helper, when
// the desktop has no bus) waits for its end, about 6 ms.
PlatformWork* fontWarmUp = nullptr;

// The first signal asks the game to close; a second one before the game
// has even looked at the first ends a process that no longer responds.
void onSignal(int signalNumber) {
    sdlEndDesktopMessageBox();
    if (closeSignalled) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    closeSignalled = 1;
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

} // namespace sdl_backend

using namespace sdl_backend;

// ---------------------------------------------------------------- time

uint32_t platformMilliseconds() { return SDL_GetTicks(); }
void platformSleep(uint32_t milliseconds) { sdlWaitTick(milliseconds); }
int64_t platformCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// ---------------------------------------------------------------- start and end

int platformInit() {
    if (state.initialised) {
        return 1;
    }
    if (fontWarmUp == nullptr) {
        fontWarmUp = platformWorkStart([](void*) { FcInit(); }, nullptr);
    }
    // Our own handlers turn the signals into a close request instead of SDL's quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdlKeyboardPrepare();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        state.lastError = std::string("no display is available (") + SDL_GetError() +
                          "); Tavine needs a graphical desktop (X11 or Wayland) to run";
        sdlFontsReady(); // the warm-up ends before the process does
        return 0;
    }
    // With no desktop to talk to, SDL falls back to drawing into memory; the
    // player would see nothing, so that counts as no display unless it was
    // asked for by name (SDL_VIDEODRIVER, for tools and tests).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (requested == nullptr || std::strstr(requested, driver) == nullptr)) {
        SDL_Quit();
        state.lastError = "no display is available (DISPLAY and WAYLAND_DISPLAY name no desktop that can be "
                          "opened); Tavine needs a graphical desktop (X11 or Wayland) to run";
        sdlFontsReady();
        return 0;
    }
    // On X11 the window's pixels are shared-memory images sent to the server
    // as they are: for a 640 x 480 picture that costs less than any renderer
    // and loads no OpenGL. Elsewhere (Wayland) SDL backs the window's pixels
    // with its own renderer. SDL_FRAMEBUFFER_ACCELERATION in the environment
    // still chooses otherwise.
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    installSignalHandlers();
    state.initialised = true;
    state.lastError.clear();
    // Without sound the game still runs, silently.
    sdlAudioInit();
    return 1;
}

void sdl_backend::sdlFontsReady() {
    if (fontWarmUp != nullptr) {
        platformWorkFinish(fontWarmUp);
        fontWarmUp = nullptr;
        textRasterAdoptFontconfig();
    }
}

const char* platformLastError() { return state.lastError.c_str(); }

void platformShutdown() {
    if (!state.initialised) {
        return;
    }
    sdl_backend::sdlFontsReady(); // the warm-up ends before the process does
    if (state.window != nullptr) {
        platformDestroyWindow();
    }
    sdlAudioShutdown();
    if (state.controlFont != nullptr) {
        platformFontDestroy(state.controlFont);
        state.controlFont = nullptr;
    }
    sdlFontsReady();
    textRasterShutdown();
    sdlWaitEnd();
    SDL_Quit();
    state = State{};
    eventQueueReset();
}
