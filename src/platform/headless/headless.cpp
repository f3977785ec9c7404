// The headless backend: a virtual clock, a queue of scripted events, timers
// that come due against that clock, and a record of what the game asked of
// the window (frames, message boxes, pop-ups, menu marks, full screen).
// Dispatch order follows a desktop's: queued events first, then one pending
// paint, then due timers (at most one pending per timer id).
#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"

#include <algorithm>
#include <deque>
#include <map>

namespace {

struct Timer {
    uint32_t period = 0;
    // Clock value at which the timer next comes due, not a remaining time.
    uint32_t due = 0;
};

struct State {
    uint32_t clock = 0;
    bool sleepAdvances = true;
    int64_t calendarSeconds = 0;

    bool windowExists = false;
    bool windowShown = false;
    // Set while DESTROY is being delivered, so that a nested platformDestroyWindow returns at
    // once.
    bool destroying = false;
    std::string title;
    PlatformWindowProc proc = nullptr;
    const PlatformMenu* menuBar = nullptr;
    bool menuBarAttached = false;
    std::map<int32_t, bool> checks;

    std::deque<PlatformEvent> queue;
    // A flag and not a count: several requests before the next paint merge into one.
    bool paintPending = false;
    bool quitPosted = false;
    int32_t exitCode = 0;

    std::map<int32_t, Timer> timers;
    std::vector<int32_t> pendingTimers; // ids in the order they came due

    HeadlessFrame frame;
    int64_t presents = 0;
    int64_t paintRequests = 0;

    std::vector<HeadlessMessageBox> messageBoxes;
    std::vector<PlatformEvent> duringNextBox;
    std::vector<HeadlessPopup> popups;
    int32_t popupChoice = 0;

    bool refuseFullScreen = false;
    bool fullScreen = false;
    int32_t fullScreenRequests = 0;
};

State state;

// Effective interval: a zero period would come due on every look.
uint32_t interval(const Timer& timer) { return timer.period == 0 ? 1 : timer.period; }

bool timerPending(int32_t id) {
    return std::find(state.pendingTimers.begin(), state.pendingTimers.end(), id) != state.pendingTimers.end();
}

// Timers whose time has come get one pending event each; a timer that was
// due several times over while nobody looked still gives only one.
void collectDueTimers() {
    for (auto& [id, timer] : state.timers) {
        // The signed difference keeps the comparison right when the 32-bit clock wraps: with due
        // 0xFFFFFFFB and clock 5 it is 10, so the timer is due. This holds while the two are less
        // than 2^31 ms apart.
        if (static_cast<int32_t>(state.clock - timer.due) < 0) {
            continue;
        }
        // Timers found due in the same look are queued in ascending id order, the order of the
        // map.
        if (!timerPending(id)) {
            state.pendingTimers.push_back(id);
        }
        // Counted from the present clock, not from the missed due time: with period 100 and due
        // 100, a look at clock 350 gives one event and the next is due at 450, not 400.
        timer.due = state.clock + interval(timer);
    }
}

// With no window the event is dropped and reported as handled, which keeps platformDispatchEvent
// from starting default processing for it.
int deliver(const PlatformEvent& event) {
    if (!state.windowExists || state.proc == nullptr) {
        return 1;
    }
    return state.proc(event);
}

void deliverPaint() {
    // Cleared before the call, so a platformInvalidate made by the procedure while it paints stays
    // pending for a later paint.
    state.paintPending = false;
    PlatformEvent paint;
    paint.type = PLATFORM_EVENT_PAINT;
    deliver(paint);
}

// What the desktop does with an event the procedure left to it.
void defaultProcessing(const PlatformEvent& event) {
    if (event.type == PLATFORM_EVENT_CLOSE) {
        platformDestroyWindow();
    }
}

// A modal loop lets paint requests through as they come.
void flushPaintWhileModal() {
    if (state.paintPending && state.windowExists) {
        deliverPaint();
    }
}

} // namespace

// ---------------------------------------------------------------- test side

void headlessReset() {
    // The window simply vanishes here: no DESTROY is delivered to its procedure.
    state = State{};
    headlessAudioReset();
}

void headlessSetClock(uint32_t milliseconds) { state.clock = milliseconds; }
void headlessAdvanceClock(uint32_t milliseconds) { state.clock += milliseconds; }
void headlessSleepAdvancesClock(bool on) { state.sleepAdvances = on; }
void headlessSetCalendarSeconds(int64_t seconds) { state.calendarSeconds = seconds; }

// Events are accepted without a window too; if there is still none when they are dispatched, they
// are consumed without effect.
void headlessPushEvent(const PlatformEvent& event) { state.queue.push_back(event); }

void headlessPushKey(int32_t platformKey) {
    PlatformEvent event;
    event.type = PLATFORM_EVENT_KEY_DOWN;
    event.key = platformKey;
    state.queue.push_back(event);
}

void headlessPushCharacter(int32_t codePoint) {
    PlatformEvent event;
    event.type = PLATFORM_EVENT_CHARACTER;
    event.character = codePoint;
    state.queue.push_back(event);
}

void headlessPushCommand(int32_t command) {
    PlatformEvent event;
    event.type = PLATFORM_EVENT_COMMAND;
    event.command = command;
    state.queue.push_back(event);
}

// Counts the queue alone; a pending paint, due timers and a posted quit are not included.
size_t headlessPendingEvents() { return state.queue.size(); }

const HeadlessFrame& headlessLastFrame() { return state.frame; }
int64_t headlessPresentCount() { return state.presents; }
int64_t headlessPaintRequests() { return state.paintRequests; }

bool headlessTimerRunning(int32_t id) { return state.timers.count(id) != 0; }
// A result of 0 means either no such timer or one started with period 0; headlessTimerRunning
// tells the two apart.
uint32_t headlessTimerPeriod(int32_t id) {
    auto it = state.timers.find(id);
    return it == state.timers.end() ? 0 : it->second.period;
}

const std::vector<HeadlessMessageBox>& headlessMessageBoxes() { return state.messageBoxes; }
void headlessDuringNextMessageBox(const std::vector<PlatformEvent>& events) { state.duringNextBox = events; }

const std::vector<HeadlessPopup>& headlessPopups() { return state.popups; }
void headlessPopupChooses(int32_t command) { state.popupChoice = command; }

void headlessRefuseFullScreen(bool refuse) { state.refuseFullScreen = refuse; }
bool headlessFullScreen() { return state.fullScreen; }
int32_t headlessFullScreenRequests() { return state.fullScreenRequests; }

bool headlessWindowExists() { return state.windowExists; }
std::string headlessWindowTitle() { return state.title; }

// ---------------------------------------------------------------- time

uint32_t platformMilliseconds() { return state.clock; }

void platformSleep(uint32_t milliseconds) {
    if (state.sleepAdvances) {
        state.clock += milliseconds;
    }
}

int64_t platformCalendarSeconds() { return state.calendarSeconds; }

// ---------------------------------------------------------------- start and end

int platformInit() { return 1; }
const char* platformLastError() { return ""; }
void platformShutdown() {}

// ---------------------------------------------------------------- window

int platformCreateWindow(const PlatformWindowDesc& desc) {
    if (state.windowExists || desc.proc == nullptr) {
        return 0;
    }
    // The window's state must be in place before CREATE goes out, since deliver drops events while
    // windowExists is false. The procedure may therefore already set timers or ask for a paint
    // during CREATE.
    state.windowExists = true;
    state.windowShown = false;
    state.title = desc.title != nullptr ? desc.title : "";
    state.proc = desc.proc;
    state.menuBar = desc.menuBar;
    state.menuBarAttached = desc.menuBar != nullptr;
    PlatformEvent create;
    create.type = PLATFORM_EVENT_CREATE;
    deliver(create);
    return 1;
}

void platformShowWindow() {
    if (!state.windowExists) {
        return;
    }
    state.windowShown = true;
    deliverPaint();
}

void platformDestroyWindow() {
    // A DESTROY handler that calls back into this function must not deliver DESTROY again.
    if (!state.windowExists || state.destroying) {
        return;
    }
    state.destroying = true;
    PlatformEvent destroy;
    destroy.type = PLATFORM_EVENT_DESTROY;
    // The window still exists during this call, otherwise deliver would drop the event. The
    // clearing comes afterwards, so timers started or paints requested by the handler are removed
    // as well. Events in the queue stay there.
    deliver(destroy);
    // The window's timers and its paint request go with it.
    state.timers.clear();
    state.pendingTimers.clear();
    state.paintPending = false;
    state.windowExists = false;
    state.windowShown = false;
    state.proc = nullptr;
    state.menuBar = nullptr;
    state.menuBarAttached = false;
    state.destroying = false;
}

void platformPostQuit(int32_t exitCode) {
    // Needs no window, and a second call before the fetch replaces the exit code.
    state.quitPosted = true;
    state.exitCode = exitCode;
}

void platformInvalidate() {
    // Counted even without a window, when no paint becomes pending.
    ++state.paintRequests;
    if (state.windowExists) {
        state.paintPending = true;
    }
}

void platformRepaintNow() {
    ++state.paintRequests;
    if (state.windowExists) {
        deliverPaint();
    }
}

void platformPresent(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes) {
    // A rejected picture leaves both the last frame and the present count as they were. The stride
    // may exceed width * 3, which allows for padded rows.
    if (pixels == nullptr || width <= 0 || height <= 0 || strideBytes < width * 3) {
        return;
    }
    HeadlessFrame& frame = state.frame;
    frame.width = width;
    frame.height = height;
    frame.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int32_t y = 0; y < height; ++y) {
        // Stored rows run bottom-up, so they are read in reverse: for height 480, target row 0
        // comes from stored row 479.
        const uint8_t* source = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(strideBytes);
        uint8_t* target = frame.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int32_t x = 0; x < width; ++x) {
            // Swaps blue, green, red into red, green, blue.
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            source += 3;
            target += 3;
        }
    }
    ++state.presents;
}

// ---------------------------------------------------------------- events

int platformEventWaiting() {
    // Even this query reschedules due timers; their events stay in pendingTimers until dispatched.
    collectDueTimers();
    return state.quitPosted || !state.queue.empty() || (state.paintPending && state.windowExists) ||
                   !state.pendingTimers.empty()
               ? 1
               : 0;
}

int platformDispatchEvent(int32_t* exitCode) {
    collectDueTimers();
    // A posted quit is fetched ahead of queued events, paints and timers, which all stay pending.
    // Clearing the flag makes each request report -1 once.
    if (state.quitPosted) {
        state.quitPosted = false;
        if (exitCode != nullptr) {
            *exitCode = state.exitCode;
        }
        return -1;
    }
    PlatformEvent event;
    if (!state.queue.empty()) {
        event = state.queue.front();
        // Taken off the queue before delivery, so the procedure may push events or dispatch again
        // without meeting this one twice.
        state.queue.pop_front();
    } else if (state.paintPending && state.windowExists) {
        // The procedure's answer to a paint is not looked at, as there is no default processing
        // for it.
        deliverPaint();
        return 1;
    } else if (!state.pendingTimers.empty()) {
        event.type = PLATFORM_EVENT_TIMER;
        event.timerId = state.pendingTimers.front();
        // Removed before delivery, so the same timer can become pending again while its handler
        // runs.
        state.pendingTimers.erase(state.pendingTimers.begin());
    } else {
        return 0;
    }
    if (deliver(event) == 0) {
        defaultProcessing(event);
    }
    return 1;
}

// ---------------------------------------------------------------- timers

void platformSetTimer(int32_t id, uint32_t periodMilliseconds) {
    Timer timer;
    timer.period = periodMilliseconds;
    // The first event comes one full interval from now; period 0 is treated as 1 ms.
    timer.due = state.clock + interval(timer);
    state.timers[id] = timer;
    // Drops an event left over from the earlier run, which would otherwise arrive before the new
    // period has passed.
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
}

// Marks are kept by command id, apart from any menu, so they outlast a change of menu bar and the
// window itself.
void platformCheckMenuItem(int32_t command, int checked) { state.checks[command] = checked != 0; }

int platformMenuItemChecked(int32_t command) {
    auto it = state.checks.find(command);
    return it != state.checks.end() && it->second ? 1 : 0;
}

void platformDetachMenuBar() { state.menuBarAttached = false; }

// Without a menu set, the bar stays detached.
void platformAttachMenuBar() { state.menuBarAttached = state.menuBar != nullptr; }

int platformMenuBarAttached() { return state.menuBarAttached ? 1 : 0; }

void platformTrackPopupMenu(const PlatformMenuItem* menu, const int32_t* checked, int32_t checkedCount, int32_t x,
                            int32_t y) {
    HeadlessPopup popup;
    popup.menu = menu;
    if (checked != nullptr && checkedCount > 0) {
        popup.checked.assign(checked, checked + checkedCount);
    }
    popup.x = x;
    popup.y = y;
    state.popups.push_back(popup);
    // The choice is taken and cleared before the paint, so it serves one pop-up only, and a choice
    // set during that paint is kept for the next.
    int32_t choice = state.popupChoice;
    state.popupChoice = 0;
    flushPaintWhileModal();
    if (choice != 0) {
        // Joins the end of the queue, so the command reaches the procedure through a later
        // platformDispatchEvent, after events already waiting.
        headlessPushCommand(choice);
    }
}

// ---------------------------------------------------------------- message box

void platformMessageBox(const char* text, const char* caption, int32_t flags) {
    HeadlessMessageBox box;
    // The folder's mark becomes the folder, as the desktops show it.
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == PLATFORM_MESSAGE_FOLDER) {
            // Each mark is replaced; when the path cannot be told it is empty and the mark just
            // disappears.
            box.text += platformWorkingFolder();
        } else {
            box.text += *p;
        }
    }
    box.caption = caption != nullptr ? caption : "";
    box.flags = flags;
    state.messageBoxes.push_back(box);
    std::vector<PlatformEvent> during;
    // The swap empties the script first, so a second box opened by one of these events does not
    // replay them.
    during.swap(state.duringNextBox);
    flushPaintWhileModal();
    for (const PlatformEvent& event : during) {
        // Keys and clicks belong to the box; only paint and timers reach the game.
        if (event.type == PLATFORM_EVENT_PAINT) {
            // A scripted paint is delivered whether or not one was requested, and it also
            // satisfies a pending request.
            deliverPaint();
        } else if (event.type == PLATFORM_EVENT_TIMER) {
            // Delivered directly: neither the virtual clock nor the running timers are consulted,
            // so any id can be scripted.
            deliver(event);
            // Shows at once what the timer handler invalidated, while the box is still open.
            flushPaintWhileModal();
        }
    }
}

// ---------------------------------------------------------------- full screen

int platformEnterFullScreen() {
    // Refused requests are counted too.
    ++state.fullScreenRequests;
    if (state.refuseFullScreen) {
        return 0;
    }
    state.fullScreen = true;
    return 1;
}

void platformLeaveFullScreen() { state.fullScreen = false; }

// No desktop: no other game's window to bring forward.
int platformRaiseRunningGame() {
    return 0;
}
