// The Windows backend's core: start and end, the clock, the window procedure
// that turns Windows messages into the game's events for the shared queue
// (platform/common/event_queue) the frame loop takes them from, timers, and
// the modal loops of menus and message
// boxes, during which timers and paints go straight to the game.
//
// Waiting: on Windows the frame loop's 1 ms sleep waits on a high-resolution
// waitable timer that comes due every millisecond, and wakes at once for any
// message, so the game neither asks the whole machine for a 1 ms timer period
// nor sleeps past a key; after a wait that only the timer ended, the queue is
// known to be empty and is not asked again. Where the system has no such
// timer, the 1 ms period is held only while the game is the program in front.
// Under Wine every look at the queue and every wait on a timer is a round trip
// to its server that costs about as much as a whole plain sleep, so there the
// loop sleeps with Sleep(1) and asks for messages after every other sleep
// only (a key waits at most one sleep more). The clock counts from the
// performance counter, exact to the millisecond whatever the period.
#include "platform/common/event_queue.h"
#include "platform/common/text_raster.h"
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_text_codec.h"

#include <imm.h>
#include <mmsystem.h>

#include <algorithm>
#include <ctime>

namespace {

const wchar_t WINDOW_CLASS[] = L"Tavine Window";

Win32State state;
volatile LONG closeSignalled = 0;

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// What the waiting needs: the timer, whether it is a high-resolution one,
// whether the 1 ms period is held now, and the clock's origin.
struct Waiting {
    HANDLE timer = nullptr;
    bool highResolution = false;
    bool periodic = false;      // the timer comes due every millisecond
    bool queueEmpty = false;    // the last wait ended by the timer alone
    bool periodHeld = false;
    bool wine = false;          // Windows' programming interface as Wine gives it
    int sleepsSinceLook = 0;    // under Wine: frame-loop sleeps since the queue was last asked
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    uint32_t startMilliseconds = 0;
};
Waiting waiting;

// Wine marks itself with an export of its ntdll that Windows' ntdll does not
// have (wine_get_version, the check Wine's own documentation gives for it):
// the one way to know that a message wait costs several server round trips
// here, where on Windows it reads the queue's state in the process.
bool runningOnWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void startWaiting() {
    waiting.wine = runningOnWine();
    waiting.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    waiting.highResolution = waiting.timer != nullptr;
    if (waiting.timer == nullptr) {
        waiting.timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    QueryPerformanceFrequency(&waiting.frequency);
    QueryPerformanceCounter(&waiting.start);
    waiting.startMilliseconds = timeGetTime();
}

// The 1 ms period for a system without a high-resolution timer, held while
// the game is in front and given back when another program is.
void holdPeriod(bool front) {
    const bool wanted = front && !waiting.highResolution;
    if (wanted && !waiting.periodHeld) {
        waiting.periodHeld = timeBeginPeriod(1) == TIMERR_NOERROR;
    } else if (!wanted && waiting.periodHeld) {
        timeEndPeriod(1);
        waiting.periodHeld = false;
    }
}

void endWaiting() {
    holdPeriod(false);
    if (waiting.timer != nullptr) {
        CloseHandle(waiting.timer);
    }
    waiting = Waiting{};
}

// The session ends (log-off, shut-down): the game closes as when the player
// closes it, before Windows ends the process, so that the progress is kept
// and the song file is removed.
void endForSession() {
    if (state.window == nullptr || state.destroying) {
        return;
    }
    PlatformEvent close;
    close.type = PLATFORM_EVENT_CLOSE;
    if (eventQueueDeliver(close) == 0 || state.window != nullptr) {
        platformDestroyWindow();
    }
    win32AudioShutdown();
}

// Ctrl+C, Ctrl+Break and the console's close ask the game to close, as the
// signals do on the other desktops.
BOOL WINAPI onConsoleControl(DWORD) {
    InterlockedExchange(&closeSignalled, 1);
    return TRUE;
}

int32_t mapVirtualKey(WPARAM key) {
    switch (key) {
    case VK_RETURN:
        return PLATFORM_KEY_RETURN;
    case VK_ESCAPE:
        return PLATFORM_KEY_ESCAPE;
    case VK_SPACE:
        return PLATFORM_KEY_SPACE;
    case VK_UP:
        return PLATFORM_KEY_UP;
    case VK_DOWN:
        return PLATFORM_KEY_DOWN;
    case VK_LEFT:
        return PLATFORM_KEY_LEFT;
    case VK_RIGHT:
        return PLATFORM_KEY_RIGHT;
    case VK_F10:
        return PLATFORM_KEY_F10;
    case VK_MENU:
        return PLATFORM_KEY_ALT;
    default:
        break;
    }
    if (key >= 'A' && key <= 'Z') {
        return PLATFORM_KEY_LETTER_A + static_cast<int32_t>(key - 'A');
    }
    return PLATFORM_KEY_OTHER;
}

void pushClose() {
    PlatformEvent close;
    close.type = PLATFORM_EVENT_CLOSE;
    win32Push(close);
}

void releaseAlt() { eventQueueAltReleased(&state.alt, true); }

// Ctrl with + or - (main keys or keypad) steps the window's size, Ctrl+0
// gives the opening size back, as on the other desktops; the game never
// sees these keys.
bool scalingKey(WPARAM key) {
    if ((GetKeyState(VK_CONTROL) & 0x8000) == 0 || (GetKeyState(VK_MENU) & 0x8000) != 0) {
        return false;
    }
    switch (key) {
    case VK_OEM_PLUS:
    case VK_ADD:
        win32StepWindowScale(1);
        return true;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
        win32StepWindowScale(-1);
        return true;
    case '0':
    case VK_NUMPAD0:
        win32StepWindowScale(0);
        return true;
    default:
        return false;
    }
}

void keyDown(WPARAM key, LPARAM flags, bool system) {
    const bool repeat = (flags & (1 << 30)) != 0;
    if (!system && scalingKey(key)) {
        return;
    }
    PlatformEvent event;
    event.key = mapVirtualKey(key);
    // F10 alone comes as a system key on Windows; the game takes it as a key.
    event.type = eventQueueAltKeyDown(&state.alt, key == VK_MENU, repeat, system && key != VK_F10);
    win32Push(event, event.type == PLATFORM_EVENT_SYSTEM_KEY_DOWN && key == VK_F4);
}

void character(wchar_t unit) {
    if (state.alt.down) {
        return;
    }
    int32_t point = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
        state.highSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (state.highSurrogate == 0) {
            return;
        }
        point = 0x10000 + ((state.highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
    }
    state.highSurrogate = 0;
    PlatformEvent event;
    event.type = PLATFORM_EVENT_CHARACTER;
    event.character = point;
    win32Push(event);
}

void timerCame(int32_t id) {
    if (!eventQueueTimerRunning(id)) {
        return;
    }
    if (state.modalDepth > 0) {
        PlatformEvent timer;
        timer.type = PLATFORM_EVENT_TIMER;
        timer.timerId = id;
        eventQueueDeliver(timer);
        if (eventQueuePaintPending()) {
            eventQueueDeliverPaint();
        }
        return;
    }
    eventQueueTimerCame(id);
}

// What a desktop does with an event the game left to it.
void defaultProcessing(const PlatformEvent& event) {
    char letter = 0;
    if (eventQueueDesktopOpensMenu(&state.alt, event, &letter)) {
        if (letter != 0) {
            state.alt.alone = false;
        }
        win32OpenMenuBar(static_cast<wchar_t>(letter));
    }
}

// An event the game left to the desktop.
void leftToDesktop(const EventQueueEntry& entry) {
    if (entry.flag) { // Alt+F4
        pushClose();
    } else {
        defaultProcessing(entry.event);
    }
}

// Moves Windows' messages through the window procedure until one gives the
// game something to dispatch.
void fetchMessages() {
    if (InterlockedExchange(&closeSignalled, 0) != 0) {
        pushClose();
    }
    if (eventQueueHasEntries() || !state.initialised) {
        return;
    }
    if (waiting.queueEmpty) {
        // Nothing came during the wait that just ended: asking Windows again
        // costs more than the tick itself (under Wine, a read of the X
        // connection every time).
        waiting.queueEmpty = false;
        return;
    }
    if (waiting.wine) {
        // The look just after a sleep that followed an empty one is left to
        // the next tick: under Wine it costs more than the sleep itself.
        if (waiting.sleepsSinceLook == 1) {
            return;
        }
        waiting.sleepsSinceLook = 0;
    }
    MSG message;
    while (!eventQueueHasEntries() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            continue; // the game ends through its own quit request
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

Win32State& win32State() { return state; }

void win32Push(const PlatformEvent& event, bool closeKey) {
    EventQueueEntry entry;
    entry.event = event;
    entry.flag = closeKey;
    eventQueuePush(entry);
}

void win32EnterModal() { ++state.modalDepth; }

// A menu's or a box's own loop takes the keys while it is open, the release
// of Alt among them: the game hears of it now, or Alt would stay held.
void win32LeaveModal() {
    state.modalDepth = std::max(0, state.modalDepth - 1);
    if (state.modalDepth == 0 && state.alt.down && (GetAsyncKeyState(VK_MENU) & 0x8000) == 0) {
        releaseAlt();
    }
}

LRESULT CALLBACK win32WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != state.window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        win32DrawPicture(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the picture covers the whole client area
    case WM_CLOSE:
        pushClose();
        return 0;
    case WM_KEYDOWN:
        keyDown(wParam, lParam, false);
        return 0;
    case WM_SYSKEYDOWN:
        keyDown(wParam, lParam, true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == VK_MENU && (GetKeyState(VK_MENU) & 0x8000) == 0) {
            eventQueueAltReleased(&state.alt, false);
        }
        return 0;
    case WM_CHAR:
        character(static_cast<wchar_t>(wParam));
        return 0;
    case WM_SYSCHAR:
        return 0; // menus open through the game's default processing, not Windows' own
    case WM_KILLFOCUS:
        releaseAlt();
        return 0;
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDOWN: {
        state.alt.alone = false;
        int32_t gx = 0;
        int32_t gy = 0;
        if (message == WM_RBUTTONDOWN &&
            win32ClientToGame(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), &gx, &gy, true)) {
            PlatformEvent event;
            event.type = PLATFORM_EVENT_RIGHT_BUTTON;
            event.x = gx;
            event.y = gy;
            win32Push(event);
        }
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == 0) { // from a menu
            PlatformEvent event;
            event.type = PLATFORM_EVENT_COMMAND;
            event.command = LOWORD(wParam);
            win32Push(event);
        }
        return 0;
    case WM_INITMENUPOPUP:
        win32ApplyChecks();
        return 0;
    case WM_ENTERMENULOOP:
        win32EnterModal();
        return 0;
    case WM_EXITMENULOOP:
        win32LeaveModal();
        return 0;
    case WM_TIMER:
        timerCame(static_cast<int32_t>(wParam));
        return 0;
    case WM_SIZE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETMINMAXINFO:
        win32LimitTrackSize(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case 0x02E0: // WM_DPICHANGED
        win32DpiChanged(reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DISPLAYCHANGE:
        win32DisplayChanged();
        break;
    case MM_MCINOTIFY:
        win32MusicNotify(wParam);
        return 0;
    case WM_ACTIVATEAPP:
        holdPeriod(wParam != FALSE);
        break;
    case WM_QUERYENDSESSION:
        return TRUE; // nothing to ask: the progress is already on disk
    case WM_ENDSESSION:
        if (wParam != FALSE) {
            endForSession();
        }
        return 0;
    case WM_IME_SETCONTEXT:
        // No composition window and no candidate list over the game.
        return DefWindowProcW(window, message, wParam, 0);
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---------------------------------------------------------------- time

uint32_t platformMilliseconds() {
    if (waiting.frequency.QuadPart <= 0) {
        return timeGetTime();
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t ticks = now.QuadPart - waiting.start.QuadPart;
    const int64_t milliseconds = ticks / waiting.frequency.QuadPart * 1000 +
                                 ticks % waiting.frequency.QuadPart * 1000 / waiting.frequency.QuadPart;
    return waiting.startMilliseconds + static_cast<uint32_t>(milliseconds);
}

// Sleeps until the time has passed or a message comes, whichever is first.
// The frame loop's 1 ms sleeps end at the timer's next millisecond, so that
// the loop ticks a steady thousand times a second however long a tick took.
void platformSleep(uint32_t milliseconds) {
    if (milliseconds == 0) {
        return;
    }
    if (milliseconds == 1 && waiting.wine) {
        // Wine's plain Sleep asks its server nothing; see fetchMessages.
        Sleep(1);
        waiting.sleepsSinceLook = std::min(waiting.sleepsSinceLook + 1, 2);
        return;
    }
    if (milliseconds == 1 && waiting.timer != nullptr && !waiting.periodic) {
        LARGE_INTEGER due;
        due.QuadPart = -10000; // 1 ms from now, in 100 ns, then every millisecond
        waiting.periodic = SetWaitableTimer(waiting.timer, &due, 1, nullptr, nullptr, FALSE) != FALSE;
    }
    if (milliseconds == 1 && waiting.periodic) {
        // The timeout is a guard only: the timer ends the wait.
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &waiting.timer, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        waiting.queueEmpty = woken == WAIT_OBJECT_0;
        return;
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    waiting.queueEmpty = false;
}
int64_t platformCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// ---------------------------------------------------------------- start and end

int platformInit() {
    if (state.initialised) {
        return 1;
    }
    state.instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = win32WindowProcedure;
    windowClass.hInstance = state.instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = WINDOW_CLASS;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        state.lastError = "cannot register the game's window class";
        return 0;
    }
    startWaiting();
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    state.initialised = true;
    state.lastError.clear();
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
    win32AudioShutdown();
    textRasterShutdown();
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    endWaiting();
    UnregisterClassW(WINDOW_CLASS, state.instance);
    state = Win32State{};
    eventQueueReset();
}

const wchar_t* win32WindowClassName() { return WINDOW_CLASS; }

// ---------------------------------------------------------------- a game already running

namespace {

const wchar_t FOLDER_PROPERTY[] = L"TavineFolder";

struct Search {
    std::wstring key;
    HWND found = nullptr;
};

BOOL CALLBACK findGameOfFolder(HWND window, LPARAM context) {
    Search* search = reinterpret_cast<Search*>(context);
    wchar_t name[64];
    if (GetClassNameW(window, name, 64) == 0 || std::wstring(name) != WINDOW_CLASS || window == state.window) {
        return TRUE;
    }
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(window, FOLDER_PROPERTY)));
    wchar_t key[MAX_PATH + 32];
    if (atom != 0 && GlobalGetAtomNameW(atom, key, MAX_PATH + 32) > 0 && search->key == key) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// The window carries the folder it plays in, so that a second start there can find it.
void win32MarkWindowFolder(HWND window) {
    const std::wstring key = win32FolderKey().substr(0, 255);
    const ATOM atom = GlobalAddAtomW(key.c_str());
    if (atom != 0) {
        SetPropW(window, FOLDER_PROPERTY, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
    }
}

void win32UnmarkWindowFolder(HWND window) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropW(window, FOLDER_PROPERTY)));
    if (atom != 0) {
        GlobalDeleteAtom(atom);
    }
}

int platformRaiseRunningGame() {
    Search search;
    search.key = win32FolderKey().substr(0, 255);
    EnumWindows(findGameOfFolder, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        return 0;
    }
    if (IsIconic(search.found)) {
        ShowWindow(search.found, SW_RESTORE);
    }
    return SetForegroundWindow(search.found) ? 1 : 0;
}

// ---------------------------------------------------------------- events

void platformPostQuit(int32_t exitCode) { eventQueuePostQuit(exitCode); }

void platformInvalidate() { eventQueueInvalidate(); }

void platformRepaintNow() { eventQueueRepaintNow(); }

int platformEventWaiting() { return eventQueueFetchedWaiting(fetchMessages, platformMilliseconds); }

int platformDispatchEvent(int32_t* exitCode) {
    return eventQueueFetchedDispatch(fetchMessages, platformMilliseconds, leftToDesktop, exitCode);
}

// ---------------------------------------------------------------- timers

// Windows runs the timers (their WM_TIMER messages reach the game in menus
// and message boxes too); the shared queue keeps their table and order.
void platformSetTimer(int32_t id, uint32_t periodMilliseconds) {
    eventQueueSetSystemTimer(id, periodMilliseconds);
    if (state.window != nullptr) {
        SetTimer(state.window, static_cast<UINT_PTR>(id), std::max<uint32_t>(periodMilliseconds, USER_TIMER_MINIMUM),
                 nullptr);
    }
}

void platformKillTimer(int32_t id) {
    eventQueueKillTimer(id);
    if (state.window != nullptr) {
        KillTimer(state.window, static_cast<UINT_PTR>(id));
    }
}
