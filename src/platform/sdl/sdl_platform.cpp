// The SDL backend's window, event queue, timers, picture and full screen.
// The window's client area is a canvas of the menu bar strip above the
// 640 x 480 game area; in full screen only the game area is shown, scaled to
// the display with its aspect kept. Events come from SDL, are turned into
// the game's events one at a time, and are dispatched in a desktop's order:
// queued events, then one pending paint, then due timers (one per id).
#include "platform/common/text_codec.h"
#include "platform/common/text_raster.h"
#include "platform/sdl/sdl_icon.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_running_game.h"
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

const char CONTROL_FACE[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"; // ＭＳ ゴシック
const int32_t CONTROL_FONT_HEIGHT = 16;

struct Timer {
    uint32_t period = 0;
    uint32_t due = 0;
};

// What a queued entry does when dispatched.
enum QueuedKind {
    QUEUED_EVENT,     // deliver `event` to the procedure
    QUEUED_OPEN_MENU, // open bar menu `menuIndex` (-1: activate the bar)
};

struct Queued {
    QueuedKind kind = QUEUED_EVENT;
    PlatformEvent event;
    int32_t menuIndex = -1;
    bool fromKeyboard = false;
    bool closeKey = false; // Alt+F4: closes the window unless the game handles it
};

struct State {
    bool initialised = false;
    std::string lastError;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    PlatformWindowProc proc = nullptr;
    bool destroying = false;

    const PlatformMenu* menuBar = nullptr;
    bool menuBarAttached = false;
    std::map<int32_t, bool> checks;
    PlatformFont* controlFont = nullptr;

    std::vector<uint32_t> game; // the last presented picture, ARGB, 640 x 480 top-down
    std::vector<SdlOverlay*> overlays;

    std::deque<Queued> queue;
    bool paintPending = false;
    bool quitPosted = false;
    int32_t exitCode = 0;
    std::map<int32_t, Timer> timers;
    std::vector<int32_t> pendingTimers;

    bool altDown = false;
    bool altAlone = false; // Alt went down and nothing else happened since

    bool fullScreen = false;
    int32_t savedX = 0;
    int32_t savedY = 0;
    int32_t savedWidth = SDL_CANVAS_WIDTH;
    int32_t savedHeight = SDL_CANVAS_HEIGHT;
};

State state;
volatile sig_atomic_t closeSignalled = 0;

// The first signal asks the game to close; a second one before the game
// has even looked at the first ends a process that no longer responds.
void onSignal(int signalNumber) {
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

uint32_t interval(const Timer& timer) { return timer.period == 0 ? 1 : timer.period; }

void collectDueTimers() {
    if (state.timers.empty()) {
        return;
    }
    uint32_t now = SDL_GetTicks();
    for (auto& [id, timer] : state.timers) {
        if (static_cast<int32_t>(now - timer.due) < 0) {
            continue;
        }
        if (std::find(state.pendingTimers.begin(), state.pendingTimers.end(), id) == state.pendingTimers.end()) {
            state.pendingTimers.push_back(id);
        }
        timer.due = now + interval(timer);
    }
}

// Milliseconds until the next timer is due, at most `limit`.
uint32_t untilNextTimer(uint32_t limit) {
    uint32_t now = SDL_GetTicks();
    uint32_t best = limit;
    for (const auto& [id, timer] : state.timers) {
        int32_t left = static_cast<int32_t>(timer.due - now);
        best = std::min<uint32_t>(best, left <= 0 ? 0 : static_cast<uint32_t>(left));
    }
    return best;
}

int deliver(const PlatformEvent& event) {
    if (state.window == nullptr || state.proc == nullptr) {
        return 1;
    }
    return state.proc(event);
}

void deliverPaint() {
    state.paintPending = false;
    PlatformEvent paint;
    paint.type = PLATFORM_EVENT_PAINT;
    deliver(paint);
}

void push(const PlatformEvent& event) {
    Queued queued;
    queued.event = event;
    state.queue.push_back(queued);
}

void pushClose() {
    PlatformEvent close;
    close.type = PLATFORM_EVENT_CLOSE;
    push(close);
}

void pushOpenMenu(int32_t index, bool fromKeyboard) {
    Queued queued;
    queued.kind = QUEUED_OPEN_MENU;
    queued.menuIndex = index;
    queued.fromKeyboard = fromKeyboard;
    state.queue.push_back(queued);
}

// ---------------------------------------------------------------- picture

SDL_Rect fullScreenTarget() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(state.renderer, &width, &height);
    SDL_Rect target{0, 0, width, height};
    if (width * SDL_GAME_HEIGHT > height * SDL_GAME_WIDTH) {
        target.w = height * SDL_GAME_WIDTH / SDL_GAME_HEIGHT;
        target.x = (width - target.w) / 2;
    } else {
        target.h = width * SDL_GAME_HEIGHT / SDL_GAME_WIDTH;
        target.y = (height - target.h) / 2;
    }
    return target;
}

// Shows the texture as it is (after an expose, or after composing).
void drawTexture() {
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
    SDL_Rect source = sdlVisibleRect();
    if (state.fullScreen) {
        SDL_Rect target = fullScreenTarget();
        SDL_RenderCopy(state.renderer, state.texture, &source, &target);
    } else {
        SDL_RenderCopy(state.renderer, state.texture, &source, &source);
    }
}

void showTexture() {
    if (state.renderer == nullptr || state.texture == nullptr) {
        return;
    }
    drawTexture();
    SDL_RenderPresent(state.renderer);
}

// Draws the bar, the picture and any overlays into the texture, then shows
// it. Only canvas rows first..last (inclusive) are uploaded when nothing is
// drawn over the picture, so a frame that changed one line costs one line.
void composeRows(int32_t first, int32_t last) {
    if (state.texture == nullptr) {
        return;
    }
    if (!state.overlays.empty()) {
        first = 0;
        last = SDL_CANVAS_HEIGHT - 1;
    }
    first = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, SDL_CANVAS_HEIGHT - 1);
    if (first > last) {
        showTexture();
        return;
    }
    SDL_Rect rows{0, first, SDL_CANVAS_WIDTH, last - first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(state.texture, &rows, &pixels, &pitch) != 0) {
        return;
    }
    // The canvas's origin is the texture's; only the locked rows are touched.
    SdlCanvas canvas;
    canvas.pitch = pitch / 4;
    canvas.pixels = static_cast<uint32_t*>(pixels) - static_cast<ptrdiff_t>(first) * canvas.pitch;
    canvas.width = SDL_CANVAS_WIDTH;
    canvas.height = SDL_CANVAS_HEIGHT;
    canvas.clip = rows;
    if (first < SDL_BAR_HEIGHT) {
        if (state.fullScreen) {
            canvasFill(canvas, 0, 0, SDL_CANVAS_WIDTH, SDL_BAR_HEIGHT, 0xFF000000u);
        } else {
            sdlMenuBarDraw(canvas);
        }
    }
    for (int32_t y = std::max(first, SDL_BAR_HEIGHT); y <= last; ++y) {
        std::copy_n(state.game.data() + static_cast<size_t>(y - SDL_BAR_HEIGHT) * SDL_GAME_WIDTH, SDL_GAME_WIDTH,
                    canvas.pixels + static_cast<size_t>(y) * canvas.pitch);
    }
    SDL_Rect visible = sdlVisibleRect();
    SDL_IntersectRect(&visible, &rows, &canvas.clip);
    for (SdlOverlay* overlay : state.overlays) {
        overlay->draw(canvas);
    }
    SDL_UnlockTexture(state.texture);
    showTexture();
}

void compose() { composeRows(0, SDL_CANVAS_HEIGHT - 1); }

// One stored row of the game's picture (blue, green, red) as ARGB pixels.
// Four bytes are read at a time; the last pixel is read byte by byte, since
// the fourth byte may lie past the end of the picture.
void convertRow(const uint8_t* source, uint32_t* target, int32_t columns) {
    int32_t x = 0;
    for (; x + 1 < columns; ++x) {
        uint32_t v;
        std::memcpy(&v, source + static_cast<size_t>(x) * 3, 4);
        target[x] = v | 0xFF000000u;
    }
    if (x < columns) {
        const uint8_t* p = source + static_cast<size_t>(x) * 3;
        target[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
}

// ---------------------------------------------------------------- input

int32_t mapKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return PLATFORM_KEY_RETURN;
    case SDLK_ESCAPE:
        return PLATFORM_KEY_ESCAPE;
    case SDLK_SPACE:
        return PLATFORM_KEY_SPACE;
    case SDLK_UP:
        return PLATFORM_KEY_UP;
    case SDLK_DOWN:
        return PLATFORM_KEY_DOWN;
    case SDLK_LEFT:
        return PLATFORM_KEY_LEFT;
    case SDLK_RIGHT:
        return PLATFORM_KEY_RIGHT;
    case SDLK_F10:
        return PLATFORM_KEY_F10;
    case SDLK_LALT:
    case SDLK_RALT:
        return PLATFORM_KEY_ALT;
    default:
        break;
    }
    if (key >= SDLK_a && key <= SDLK_z) {
        return PLATFORM_KEY_LETTER_A + (key - SDLK_a);
    }
    return PLATFORM_KEY_OTHER;
}

bool isAlt(SDL_Keycode key) { return key == SDLK_LALT || key == SDLK_RALT; }

// Window coordinates to canvas coordinates; false outside the picture, or,
// with `clamp` in full screen, the nearest point of the picture (the black
// bars belong to the game's area as far as the player can tell).
bool windowToCanvas(int32_t x, int32_t y, int32_t* cx, int32_t* cy, bool clamp = false) {
    if (!state.fullScreen) {
        *cx = x;
        *cy = y;
        return x >= 0 && y >= 0 && x < SDL_CANVAS_WIDTH && y < SDL_CANVAS_HEIGHT;
    }
    SDL_Rect target = fullScreenTarget();
    if (target.w <= 0 || target.h <= 0) {
        return false;
    }
    // Mouse positions are in window points; the renderer may have more pixels.
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(state.window, &windowWidth, &windowHeight);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(state.renderer, &outputWidth, &outputHeight);
    int64_t px = windowWidth > 0 ? int64_t(x) * outputWidth / windowWidth : x;
    int64_t py = windowHeight > 0 ? int64_t(y) * outputHeight / windowHeight : y;
    int64_t gx = (px - target.x) * SDL_GAME_WIDTH / target.w;
    int64_t gy = (py - target.y) * SDL_GAME_HEIGHT / target.h;
    if (clamp) {
        gx = std::clamp<int64_t>(px < target.x ? 0 : gx, 0, SDL_GAME_WIDTH - 1);
        gy = std::clamp<int64_t>(py < target.y ? 0 : gy, 0, SDL_GAME_HEIGHT - 1);
    } else if (px < target.x || py < target.y || gx >= SDL_GAME_WIDTH || gy >= SDL_GAME_HEIGHT) {
        return false;
    }
    *cx = static_cast<int32_t>(gx);
    *cy = static_cast<int32_t>(gy) + SDL_BAR_HEIGHT;
    return true;
}

bool isOurWindow(uint32_t windowId) { return state.window != nullptr && SDL_GetWindowID(state.window) == windowId; }

void releaseAltAfterFocusLoss() {
    if (state.altDown) {
        state.altDown = false;
        state.altAlone = false;
        PlatformEvent up;
        up.type = PLATFORM_EVENT_SYSTEM_KEY_UP;
        up.key = PLATFORM_KEY_ALT;
        push(up);
    }
}

// Turns one SDL event into queued entries (often none).
void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        pushClose();
        break;
    case SDL_WINDOWEVENT:
        if (!isOurWindow(e.window.windowID)) {
            break;
        }
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            pushClose();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            showTexture();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            releaseAltAfterFocusLoss();
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
            if (sdlMenuBarHover(-1, -1)) {
                compose();
            }
        }
        break;
    case SDL_KEYDOWN: {
        SDL_Keycode key = e.key.keysym.sym;
        PlatformEvent event;
        event.key = mapKey(key);
        if (isAlt(key)) {
            if (!e.key.repeat) {
                state.altAlone = !state.altDown;
            }
            state.altDown = true;
            event.type = PLATFORM_EVENT_SYSTEM_KEY_DOWN;
        } else if (state.altDown) {
            state.altAlone = false;
            event.type = PLATFORM_EVENT_SYSTEM_KEY_DOWN;
        } else {
            event.type = PLATFORM_EVENT_KEY_DOWN;
        }
        push(event);
        state.queue.back().closeKey = event.type == PLATFORM_EVENT_SYSTEM_KEY_DOWN && key == SDLK_F4;
        break;
    }
    case SDL_KEYUP:
        if (isAlt(e.key.keysym.sym) && state.altDown) {
            // Both Alt keys count as one.
            if ((SDL_GetModState() & KMOD_ALT) == 0) {
                state.altDown = false;
                PlatformEvent event;
                event.type = PLATFORM_EVENT_SYSTEM_KEY_UP;
                event.key = PLATFORM_KEY_ALT;
                push(event);
            }
        }
        break;
    case SDL_TEXTINPUT:
    case SDL_SYSWMEVENT: {
        if (state.altDown) {
            break;
        }
        std::vector<int32_t> typed;
        sdlKeyboardCharacters(e, &typed);
        for (int32_t point : typed) {
            PlatformEvent event;
            event.type = PLATFORM_EVENT_CHARACTER;
            event.character = point;
            push(event);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        if (!isOurWindow(e.motion.windowID)) {
            break;
        }
        int32_t cx = -1;
        int32_t cy = -1;
        if (!windowToCanvas(e.motion.x, e.motion.y, &cx, &cy)) {
            cx = cy = -1;
        }
        if (sdlMenuBarHover(cx, cy)) {
            compose();
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN: {
        if (!isOurWindow(e.button.windowID)) {
            break;
        }
        state.altAlone = false;
        int32_t cx = 0;
        int32_t cy = 0;
        if (!windowToCanvas(e.button.x, e.button.y, &cx, &cy, e.button.button == SDL_BUTTON_RIGHT)) {
            break;
        }
        if (cy < SDL_BAR_HEIGHT) {
            int32_t index = sdlMenuBarItemAt(cx, cy);
            if (e.button.button == SDL_BUTTON_LEFT && index >= 0) {
                pushOpenMenu(index, false);
            }
            break;
        }
        if (e.button.button == SDL_BUTTON_RIGHT) {
            PlatformEvent event;
            event.type = PLATFORM_EVENT_RIGHT_BUTTON;
            event.x = cx;
            event.y = cy - SDL_BAR_HEIGHT;
            push(event);
        }
        break;
    }
    default:
        break;
    }
}

// Moves SDL's events into the queue until one gives something to dispatch,
// so that a menu opened by a click sees the events after the click itself.
void fetchFromSdl() {
    if (closeSignalled) {
        closeSignalled = 0;
        pushClose();
    }
    if (!state.queue.empty() || !state.initialised) {
        return;
    }
    SDL_PumpEvents();
    SDL_Event e;
    while (state.queue.empty() && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        translate(e);
    }
}

// What a desktop does with an event the procedure left to it.
void defaultProcessing(const PlatformEvent& event) {
    switch (event.type) {
    case PLATFORM_EVENT_CLOSE:
        platformDestroyWindow();
        break;
    case PLATFORM_EVENT_SYSTEM_KEY_DOWN:
        if (event.key >= PLATFORM_KEY_LETTER_A && event.key < PLATFORM_KEY_LETTER_A + 26 && sdlMenuBarShown()) {
            int32_t index = sdlMenuBarAccelerator(static_cast<char>('a' + (event.key - PLATFORM_KEY_LETTER_A)));
            if (index >= 0) {
                state.altAlone = false;
                sdlMenuBarRun(index, true);
            }
        } else if (event.key == PLATFORM_KEY_F10 && sdlMenuBarShown()) {
            sdlMenuBarRun(-1, true);
        }
        break;
    case PLATFORM_EVENT_SYSTEM_KEY_UP:
        if (event.key == PLATFORM_KEY_ALT && state.altAlone && sdlMenuBarShown()) {
            state.altAlone = false;
            sdlMenuBarRun(-1, true);
        }
        state.altAlone = false;
        break;
    case PLATFORM_EVENT_KEY_DOWN:
        if (event.key == PLATFORM_KEY_F10 && sdlMenuBarShown()) {
            sdlMenuBarRun(-1, true);
        }
        break;
    default:
        break;
    }
}

void destroyWindowObjects() {
    if (state.texture != nullptr) {
        SDL_DestroyTexture(state.texture);
        state.texture = nullptr;
    }
    if (state.renderer != nullptr) {
        SDL_DestroyRenderer(state.renderer);
        state.renderer = nullptr;
    }
    if (state.window != nullptr) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------- between the parts

SDL_Window* sdlWindow() { return state.window; }

bool sdlSnapshot(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    if (state.renderer == nullptr || state.texture == nullptr) {
        return false;
    }
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(state.renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        return false;
    }
    drawTexture();
    pixels->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    bool read = SDL_RenderReadPixels(state.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), w * 4) == 0;
    SDL_RenderPresent(state.renderer);
    *width = w;
    *height = h;
    return read;
}

bool sdlWindowAvailable() {
    // A modal loop over a window nobody can see would wait for ever.
    return state.window != nullptr && state.texture != nullptr &&
           (SDL_GetWindowFlags(state.window) & SDL_WINDOW_SHOWN) != 0;
}

SDL_Rect sdlVisibleRect() {
    if (state.fullScreen) {
        return SDL_Rect{0, SDL_BAR_HEIGHT, SDL_GAME_WIDTH, SDL_GAME_HEIGHT};
    }
    return SDL_Rect{0, 0, SDL_CANVAS_WIDTH, SDL_CANVAS_HEIGHT};
}

bool sdlMenuBarShown() { return state.menuBar != nullptr && state.menuBarAttached && !state.fullScreen; }

const PlatformMenu* sdlMenuBar() { return state.menuBarAttached ? state.menuBar : nullptr; }

PlatformFont* sdlControlFont() {
    if (state.controlFont == nullptr) {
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

void sdlRunModal(SdlOverlay* overlay) {
    if (!sdlWindowAvailable()) {
        return;
    }
    bool altWasDown = state.altDown;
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
        int32_t wait = static_cast<int32_t>(untilNextTimer(20));
        if (SDL_WaitEventTimeout(&e, std::max<int32_t>(wait, 1)) != 0) {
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
                        showTexture();
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        overlay->focusLost();
                    }
                    break;
                case SDL_KEYDOWN:
                    if (isAlt(e.key.keysym.sym)) {
                        state.altDown = true;
                    }
                    overlay->key(e.key.keysym.sym);
                    break;
                case SDL_KEYUP:
                    if (isAlt(e.key.keysym.sym) && (SDL_GetModState() & KMOD_ALT) == 0) {
                        state.altDown = false;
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
        collectDueTimers();
        while (!state.pendingTimers.empty() && state.window != nullptr) {
            PlatformEvent timer;
            timer.type = PLATFORM_EVENT_TIMER;
            timer.timerId = state.pendingTimers.front();
            state.pendingTimers.erase(state.pendingTimers.begin());
            deliver(timer);
        }
        if (state.paintPending && state.window != nullptr) {
            deliverPaint();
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
    if (altWasDown && !state.altDown) {
        state.altAlone = false;
        PlatformEvent up;
        up.type = PLATFORM_EVENT_SYSTEM_KEY_UP;
        up.key = PLATFORM_KEY_ALT;
        push(up);
    }
    state.altAlone = false;
}

// ---------------------------------------------------------------- time

uint32_t platformMilliseconds() { return SDL_GetTicks(); }
void platformSleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }
int64_t platformCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// ---------------------------------------------------------------- start and end

int platformInit() {
    if (state.initialised) {
        return 1;
    }
    // Our own handlers turn the signals into a close request instead of SDL's quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdlKeyboardPrepare();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        state.lastError = std::string("no display is available (") + SDL_GetError() +
                          "); Tavine needs a graphical desktop (X11 or Wayland) to run";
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
        return 0;
    }
    installSignalHandlers();
    state.initialised = true;
    state.lastError.clear();
    // Without sound the game still runs, silently.
    sdlAudioInit();
    return 1;
}

const char* platformLastError() { return state.lastError.c_str(); }

void platformShutdown() {
    if (!state.initialised) {
        return;
    }
    if (state.window != nullptr) {
        platformDestroyWindow();
    }
    sdlAudioShutdown();
    if (state.controlFont != nullptr) {
        platformFontDestroy(state.controlFont);
        state.controlFont = nullptr;
    }
    textRasterShutdown();
    SDL_Quit();
    state = State{};
}

// ---------------------------------------------------------------- window

int platformCreateWindow(const PlatformWindowDesc& desc) {
    if (!state.initialised || state.window != nullptr || desc.proc == nullptr) {
        return 0;
    }
    std::string title = textCp932ToUtf8(desc.title);
    state.window = SDL_CreateWindow(title.c_str(), 0, 0, SDL_CANVAS_WIDTH, SDL_CANVAS_HEIGHT, SDL_WINDOW_HIDDEN);
    if (state.window == nullptr) {
        state.lastError = std::string("cannot create the window: ") + SDL_GetError();
        return 0;
    }
    state.renderer = SDL_CreateRenderer(state.window, -1, 0);
    if (state.renderer == nullptr) {
        state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (state.renderer != nullptr) {
        state.texture = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          SDL_CANVAS_WIDTH, SDL_CANVAS_HEIGHT);
    }
    if (state.texture == nullptr) {
        state.lastError = std::string("cannot draw in the window: ") + SDL_GetError();
        destroyWindowObjects();
        return 0;
    }
    if (desc.iconRgba != nullptr) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(desc.iconRgba), 32, 32, 32, 32 * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (icon != nullptr) {
            SDL_SetWindowIcon(state.window, icon);
            SDL_FreeSurface(icon);
        }
    }
    sdlSetWindowIconSizes(state.window, desc.iconRgba);
    state.proc = desc.proc;
    state.menuBar = desc.menuBar;
    state.menuBarAttached = desc.menuBar != nullptr;
    state.game.assign(static_cast<size_t>(SDL_GAME_WIDTH) * SDL_GAME_HEIGHT, 0xFF000000u);
    sdlMenuReset();
    sdlKeyboardStart();
    sdlMarkRunningGame(state.window);
    PlatformEvent create;
    create.type = PLATFORM_EVENT_CREATE;
    deliver(create);
    return 1;
}

void platformShowWindow() {
    if (state.window == nullptr) {
        return;
    }
    SDL_ShowWindow(state.window);
    SDL_RaiseWindow(state.window);
    compose();
    deliverPaint();
}

void platformDestroyWindow() {
    if (state.window == nullptr || state.destroying) {
        return;
    }
    state.destroying = true;
    PlatformEvent destroy;
    destroy.type = PLATFORM_EVENT_DESTROY;
    deliver(destroy);
    if (state.fullScreen) {
        platformLeaveFullScreen();
    }
    destroyWindowObjects();
    state.proc = nullptr;
    state.menuBar = nullptr;
    state.menuBarAttached = false;
    state.timers.clear();
    state.pendingTimers.clear();
    state.paintPending = false;
    // What was queued for the window goes with it; a posted quit stays.
    state.queue.clear();
    state.destroying = false;
}

void platformPostQuit(int32_t exitCode) {
    state.quitPosted = true;
    state.exitCode = exitCode;
}

void platformInvalidate() {
    if (state.window != nullptr) {
        state.paintPending = true;
    }
}

void platformRepaintNow() {
    if (state.window != nullptr) {
        deliverPaint();
    }
}

void platformPresent(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes) {
    if (state.window == nullptr || pixels == nullptr || width <= 0 || height <= 0 || strideBytes < width * 3) {
        return;
    }
    // Bottom-up rows into the top-down copy; a smaller picture leaves black
    // around it. Rows that did not change are not uploaded again.
    int32_t columns = std::min(width, SDL_GAME_WIDTH);
    int32_t rows = std::min(height, SDL_GAME_HEIGHT);
    int32_t first = SDL_GAME_HEIGHT;
    int32_t last = -1;
    uint32_t row[SDL_GAME_WIDTH];
    for (int32_t y = 0; y < SDL_GAME_HEIGHT; ++y) {
        if (y < rows) {
            convertRow(pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(strideBytes), row, columns);
        }
        std::fill(row + (y < rows ? columns : 0), row + SDL_GAME_WIDTH, 0xFF000000u);
        uint32_t* stored = state.game.data() + static_cast<size_t>(y) * SDL_GAME_WIDTH;
        if (std::memcmp(stored, row, sizeof row) != 0) {
            std::memcpy(stored, row, sizeof row);
            first = std::min(first, y);
            last = y;
        }
    }
    composeRows(first + SDL_BAR_HEIGHT, last + SDL_BAR_HEIGHT);
}

// ---------------------------------------------------------------- events

int platformEventWaiting() {
    if (state.quitPosted) {
        return 1;
    }
    fetchFromSdl();
    if (!state.queue.empty() || state.paintPending) {
        return 1;
    }
    collectDueTimers();
    return state.pendingTimers.empty() ? 0 : 1;
}

int platformDispatchEvent(int32_t* exitCode) {
    if (state.quitPosted) {
        state.quitPosted = false;
        if (exitCode != nullptr) {
            *exitCode = state.exitCode;
        }
        return -1;
    }
    fetchFromSdl();
    collectDueTimers();
    if (!state.queue.empty()) {
        Queued queued = state.queue.front();
        state.queue.pop_front();
        if (queued.kind == QUEUED_OPEN_MENU) {
            if (sdlMenuBarShown()) {
                sdlMenuBarRun(queued.menuIndex, queued.fromKeyboard);
            }
            return 1;
        }
        if (deliver(queued.event) == 0) {
            if (queued.closeKey) {
                pushClose();
            } else {
                defaultProcessing(queued.event);
            }
        }
        return 1;
    }
    if (state.paintPending && state.window != nullptr) {
        deliverPaint();
        return 1;
    }
    if (!state.pendingTimers.empty()) {
        PlatformEvent timer;
        timer.type = PLATFORM_EVENT_TIMER;
        timer.timerId = state.pendingTimers.front();
        state.pendingTimers.erase(state.pendingTimers.begin());
        deliver(timer);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- timers

void platformSetTimer(int32_t id, uint32_t periodMilliseconds) {
    Timer timer;
    timer.period = periodMilliseconds;
    timer.due = SDL_GetTicks() + interval(timer);
    state.timers[id] = timer;
    state.pendingTimers.erase(std::remove(state.pendingTimers.begin(), state.pendingTimers.end(), id),
                              state.pendingTimers.end());
}

void platformKillTimer(int32_t id) {
    state.timers.erase(id);
    state.pendingTimers.erase(std::remove(state.pendingTimers.begin(), state.pendingTimers.end(), id),
                              state.pendingTimers.end());
}

// ---------------------------------------------------------------- menus

void platformSetMenuBar(const PlatformMenu* menu) {
    state.menuBar = menu;
    state.menuBarAttached = menu != nullptr;
    sdlMenuReset();
    compose();
}

void platformCheckMenuItem(int32_t command, int checked) { state.checks[command] = checked != 0; }

int platformMenuItemChecked(int32_t command) {
    auto it = state.checks.find(command);
    return it != state.checks.end() && it->second ? 1 : 0;
}

void platformDetachMenuBar() {
    state.menuBarAttached = false;
    compose();
}

void platformAttachMenuBar() {
    state.menuBarAttached = state.menuBar != nullptr;
    compose();
}

int platformMenuBarAttached() { return state.menuBarAttached ? 1 : 0; }

// ---------------------------------------------------------------- full screen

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
