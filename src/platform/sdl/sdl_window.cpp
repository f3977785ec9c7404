// The SDL backend's window: creating, showing and destroying it, and its
// menu bar's state (what is attached, which items are checked).
#include "platform/common/text_codec.h"
#include "platform/common/text_raster.h"
#include "platform/common/window_steps.h"
#include "platform/sdl/sdl_icon.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_running_game.h"
#include "platform/sdl/sdl_window_state.h"

#include <algorithm>
#include <string>

namespace {

// One shared `state` carries everything here: creation needs platformInit to have set
// `initialised`, leaves the window hidden until platformShowWindow, and refuses to run while a
// window exists. Creation, showing and destruction each tell the game's window procedure through
// the event queue. The menu bar is a borrowed pointer plus an attached flag, so it can be taken
// off and put back, and setting, detaching or attaching it composes the picture again. The control
// font is made on first use and outlives the window; platformShutdown destroys it.
const char CONTROL_FACE[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"; // ＭＳ ゴシック
const int32_t CONTROL_FONT_HEIGHT = 16;

} // namespace

namespace sdl_backend {

// Serves both a failed creation and the normal end. Everything derived from the window is reset,
// so a later platformCreateWindow starts afresh, and the emptied canvas also makes
// sdlWindowAvailable false. It sends no events; platformDestroyWindow does that first.
void destroyWindowObjects() {
    state.canvas.clear();
    state.lastSource.clear();
    state.lastColumns = 0;
    state.lastRows = 0;
    state.canvasInWindow = nullptr;
    state.canvasPixels = nullptr;
    state.canvasStale = true;
    state.converted.clear();
    state.scale = SdlScale{};
    if (state.window != nullptr) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
}

// Resizes the window to a whole multiple of the canvas. A maximized or full-screen window is left
// alone.
void sdlStepWindowScale(int32_t step) {
    if (state.window == nullptr || state.fullScreen ||
        (SDL_GetWindowFlags(state.window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(state.window, &width, &height);
    // The room is the display's free area less the window's frame.
    int display = SDL_GetWindowDisplayIndex(state.window);
    SDL_Rect usable{0, 0, 0, 0};
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowBordersSize(state.window, &top, &left, &bottom, &right);
    // An empty rectangle stands for "display unknown": the room stays 0 x 0 and the window is not
    // moved afterwards.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        usable = SDL_Rect{0, 0, 0, 0};
    }
    WindowStepSizes sizes{width, height, SDL_CANVAS_WIDTH, SDL_CANVAS_HEIGHT, 0, 0};
    if (usable.w > 0 && usable.h > 0) {
        sizes.roomWidth = usable.w - left - right;
        sizes.roomHeight = usable.h - top - bottom;
    }
    // Ctrl+0: the first size again.
    const int32_t wanted = step == 0 ? 1 : windowStepNext(sizes, step);
    // Below 1 means there is no size to step to, so the window stays as it is.
    if (wanted < 1) {
        return;
    }
    int32_t newWidth = wanted * SDL_CANVAS_WIDTH;
    int32_t newHeight = wanted * SDL_CANVAS_HEIGHT;
    if (newWidth == width && newHeight == height) {
        return;
    }
    SDL_SetWindowSize(state.window, newWidth, newHeight);
    // A window grown past the display's edge is moved back onto it.
    if (usable.w > 0) {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(state.window, &x, &y);
        // Usable 1920 x 1040 at 0,0 with borders of 30 on top and 1 elsewhere: a 2x window (1280 x
        // 1004) at 900,100 moves to 639,35. The outer max wins when the window is too large for
        // the room, so its top and left edges, and with them the title bar, stay on the display.
        int fitX = std::max(usable.x + left, std::min(x, usable.x + usable.w - right - newWidth));
        int fitY = std::max(usable.y + top, std::min(y, usable.y + usable.h - bottom - newHeight));
        if (fitX != x || fitY != y) {
            SDL_SetWindowPosition(state.window, fitX, fitY);
        }
    }
}

} // namespace sdl_backend

using namespace sdl_backend;

SDL_Window* sdlWindow() { return state.window; }

bool sdlWindowAvailable() {
    // A modal loop over a window nobody can see would wait for ever.
    return state.window != nullptr && !state.canvas.empty() &&
           (SDL_GetWindowFlags(state.window) & SDL_WINDOW_SHOWN) != 0;
}

bool sdlMenuBarShown() { return state.menuBar != nullptr && state.menuBarAttached && !state.fullScreen; }

// Unlike sdlMenuBarShown, this ignores full screen: an attached bar is returned even while it is
// not drawn.
const PlatformMenu* sdlMenuBar() { return state.menuBarAttached ? state.menuBar : nullptr; }

PlatformFont* sdlControlFont() {
    if (state.controlFont == nullptr) {
        // Font creation must come after the warm-up thread has finished with Fontconfig.
        sdlFontsReady();
        state.controlFont = platformFontCreate(CONTROL_FACE, CONTROL_FONT_HEIGHT, 400);
    }
    return state.controlFont;
}

void sdlPostCommand(int32_t command) {
    PlatformEvent event;
    event.type = PLATFORM_EVENT_COMMAND;
    event.command = command;
    push(event);
}

// ---------------------------------------------------------------- window

int platformCreateWindow(const PlatformWindowDesc& desc) {
    if (!state.initialised || state.window != nullptr || desc.proc == nullptr) {
        return 0;
    }
    std::string title = textCp932ToUtf8(desc.title);
    // The player may make the window larger; the picture is scaled to fit.
    state.window = SDL_CreateWindow(title.c_str(), 0, 0, SDL_CANVAS_WIDTH, SDL_CANVAS_HEIGHT,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (state.window == nullptr) {
        state.lastError = std::string("cannot create the window: ") + SDL_GetError();
        return 0;
    }
    SDL_SetWindowMinimumSize(state.window, SDL_CANVAS_WIDTH, SDL_CANVAS_HEIGHT);
    // The picture goes straight into the window's own pixels: no renderer,
    // so no 3D stack is loaded for it (see platformInit).
    state.canvas.assign(static_cast<size_t>(SDL_CANVAS_WIDTH) * SDL_CANVAS_HEIGHT, 0xFF000000u);
    // The surface belongs to the window, so it is never freed here. On failure the window is
    // destroyed too, otherwise `state.window` would block every later attempt.
    if (SDL_GetWindowSurface(state.window) == nullptr) {
        state.lastError = std::string("cannot draw in the window: ") + SDL_GetError();
        destroyWindowObjects();
        return 0;
    }
    if (desc.iconRgba != nullptr) {
        // The surface only borrows the 32 x 32 RGBA pixels (128 bytes a row), hence the
        // const_cast; SDL keeps its own copy of the icon, so the surface can be freed at once.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(desc.iconRgba), 32, 32, 32, 32 * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (icon != nullptr) {
            SDL_SetWindowIcon(state.window, icon);
            SDL_FreeSurface(icon);
        }
    }
    sdlSetWindowIconSizes(state.window, desc.iconRgba);
    sdlInstallXErrorHandler();
    eventQueueSetProcedure(desc.proc);
    state.menuBar = desc.menuBar;
    state.menuBarAttached = desc.menuBar != nullptr;
    state.lastSource.assign(SDL_KEPT_BYTES + SDL_KEPT_SLACK, 0);
    sdlMenuReset();
    sdlKeyboardStart();
    sdlMarkRunningGame(state.window);
    PlatformEvent create;
    create.type = PLATFORM_EVENT_CREATE;
    // Delivered last, so that the procedure finds the canvas, menu and keyboard already set up.
    eventQueueDeliver(create);
    return 1;
}

void platformShowWindow() {
    if (state.window == nullptr) {
        return;
    }
    SDL_ShowWindow(state.window);
    SDL_RaiseWindow(state.window);
    compose();
    eventQueueDeliverPaint();
}

void platformDestroyWindow() {
    if (state.window == nullptr || state.destroying) {
        return;
    }
    // Guards against re-entry: a procedure that answers the destroy event by calling this function
    // again returns at once.
    state.destroying = true;
    PlatformEvent destroy;
    destroy.type = PLATFORM_EVENT_DESTROY;
    eventQueueDeliver(destroy);
    // Full screen is left while the window still exists.
    if (state.fullScreen) {
        platformLeaveFullScreen();
    }
    destroyWindowObjects();
    eventQueueSetProcedure(nullptr);
    state.menuBar = nullptr;
    state.menuBarAttached = false;
    // What was queued for the window goes with it; a posted quit stays.
    eventQueueWindowGone();
    eventQueueDropEntries();
    state.destroying = false;
}

// ---------------------------------------------------------------- menus

void platformSetMenuBar(const PlatformMenu* menu) {
    // Only the pointer is kept, so the menu must outlive its use here.
    state.menuBar = menu;
    state.menuBarAttached = menu != nullptr;
    sdlMenuReset();
    compose();
}

// Checks are kept by command, not by menu, so they survive a change of bar or window until
// platformShutdown resets the state. Nothing is redrawn here.
void platformCheckMenuItem(int32_t command, int checked) { state.checks[command] = checked != 0; }

int platformMenuItemChecked(int32_t command) {
    // Looks up without inserting; a command never checked reads as 0.
    auto it = state.checks.find(command);
    return it != state.checks.end() && it->second ? 1 : 0;
}

void platformDetachMenuBar() {
    // The menu pointer stays, which is what lets platformAttachMenuBar bring the same bar back.
    state.menuBarAttached = false;
    compose();
}

void platformAttachMenuBar() {
    state.menuBarAttached = state.menuBar != nullptr;
    compose();
}

int platformMenuBarAttached() { return state.menuBarAttached ? 1 : 0; }
