// The floors under the Windows build's idle frame loop: a thread that does
// nothing but wait one millisecond at a time, in one of the ways a frame loop
// could wait, for SECONDS (default 20). It prints "wine: MODE_floor per_s N"
// (ticks a second); its CPU is read from outside, as the game's is, by
// bench/wine_idle.sh and bench/wine_waits.sh.
//
//   win32_sleep_floor [SECONDS [MODE]]
//
// MODE (default "sleep"):
//   sleep          Sleep(1) under a 1 ms timer period, no window: the bare floor
//   sleep_peek     a window's messages taken with PeekMessage, then Sleep(1)
//                  under a 1 ms period: the game's loop with a plain sleep
//   sleep_peek2    the same, the messages taken before every other sleep only
//   sleepex_peek   the same with an alertable SleepEx(1, TRUE)
//   status_sleep   GetQueueStatus first, PeekMessage only when it tells of a
//                  message, then Sleep(1)
//   timer          WaitForSingleObject on a high-resolution waitable timer
//                  due every millisecond
//   timer_peek     PeekMessage, then that wait
//   timer_peek2    the same, the messages taken before every other wait only
//   oneshot_peek   PeekMessage, then a high-resolution timer set 1 ms ahead
//                  and waited for
//   msgwait        MsgWaitForMultipleObjectsEx on the periodic timer (its
//                  messages or the timer, whichever first)
//   msgwait_peek   PeekMessage, then that wait
//   msgtime_peek   PeekMessage, then MsgWaitForMultipleObjectsEx with a
//                  1 ms timeout and no timer
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Wait { SLEEP, SLEEP_ALERTABLE, QUEUE_STATUS_SLEEP, TIMER, ONE_SHOT, MESSAGE_WAIT, MESSAGE_TIMEOUT };

struct Mode {
    const char* name;
    Wait wait;
    int peek;    // take every waiting message before every peek-th wait (0: never)
    bool window; // a shown window of its own (and so, under Wine, a connection to X)
};

const Mode MODES[] = {
    {"sleep", SLEEP, 0, false},
    {"sleep_peek", SLEEP, 1, true},
    {"sleep_peek2", SLEEP, 2, true},
    {"sleepex_peek", SLEEP_ALERTABLE, 1, true},
    {"status_sleep", QUEUE_STATUS_SLEEP, 0, true},
    {"timer", TIMER, 0, false},
    {"timer_peek", TIMER, 1, true},
    {"timer_peek2", TIMER, 2, true},
    {"oneshot_peek", ONE_SHOT, 1, true},
    {"msgwait", MESSAGE_WAIT, 0, true},
    {"msgwait_peek", MESSAGE_WAIT, 1, true},
    {"msgtime_peek", MESSAGE_TIMEOUT, 1, true},
};

void takeMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

int main(int argc, char** argv) {
    const double length = argc > 1 ? std::atof(argv[1]) : 20.0;
    const char* name = argc > 2 ? argv[2] : "sleep";
    const Mode* mode = nullptr;
    for (const Mode& m : MODES) {
        if (std::strcmp(m.name, name) == 0) {
            mode = &m;
        }
    }
    if (mode == nullptr) {
        std::printf("wine: error no wait called %s\n", name);
        return 2;
    }
    if (mode->window) {
        HWND window = CreateWindowExW(0, L"STATIC", L"floor", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                      nullptr, nullptr);
        if (window == nullptr) {
            std::printf("wine: error no window\n");
            return 1;
        }
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
    }
    HANDLE timer = nullptr;
    if (mode->wait == TIMER || mode->wait == ONE_SHOT || mode->wait == MESSAGE_WAIT) {
        timer = CreateWaitableTimerExW(nullptr, nullptr, 2 /* CREATE_WAITABLE_TIMER_HIGH_RESOLUTION */,
                                       TIMER_ALL_ACCESS);
        LARGE_INTEGER due;
        due.QuadPart = -10000;
        if (timer == nullptr || !SetWaitableTimer(timer, &due, mode->wait == ONE_SHOT ? 0 : 1, nullptr, nullptr,
                                                  FALSE)) {
            std::printf("wine: error no high-resolution timer\n");
            return 1;
        }
    }
    const bool period = mode->wait == SLEEP || mode->wait == SLEEP_ALERTABLE || mode->wait == QUEUE_STATUS_SLEEP ||
                        mode->wait == MESSAGE_TIMEOUT;
    if (period) {
        timeBeginPeriod(1);
    }
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    long ticks = 0;
    double elapsed = 0;
    while (elapsed < length) {
        if (mode->peek > 0 && ticks % mode->peek == 0) {
            takeMessages();
        }
        switch (mode->wait) {
        case SLEEP:
            Sleep(1);
            break;
        case SLEEP_ALERTABLE:
            SleepEx(1, TRUE);
            break;
        case QUEUE_STATUS_SLEEP:
            if (HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0) {
                takeMessages();
            }
            Sleep(1);
            break;
        case TIMER:
            WaitForSingleObject(timer, 50);
            break;
        case ONE_SHOT: {
            WaitForSingleObject(timer, 50);
            LARGE_INTEGER due;
            due.QuadPart = -10000;
            SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
            break;
        }
        case MESSAGE_WAIT:
            MsgWaitForMultipleObjectsEx(1, &timer, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            break;
        case MESSAGE_TIMEOUT:
            MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            break;
        }
        ++ticks;
        QueryPerformanceCounter(&now);
        elapsed = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    }
    if (period) {
        timeEndPeriod(1);
    }
    std::printf("wine: %s_floor per_s %.1f\n", mode->name, ticks / elapsed);
    return 0;
}
