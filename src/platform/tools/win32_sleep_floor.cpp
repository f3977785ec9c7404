// The floor under the Windows build's idle frame loop: a thread that does
// nothing but sleep one millisecond at a time with Sleep(1), as a bare loop
// would, under a 1 ms timer period; or, with "msgwait", one that waits as
// the game does, for its window's messages or a high-resolution timer due
// every millisecond, whichever comes first. Runs SECONDS (default 20) and
// prints "wine: sleep_floor per_s N" (its own CPU is read from outside, as
// the game's is, by bench/wine_idle.sh).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const double length = argc > 1 ? std::atof(argv[1]) : 20.0;
    const bool messages = argc > 2 && std::strcmp(argv[2], "msgwait") == 0;
    HANDLE timer = nullptr;
    if (messages) {
        CreateWindowExW(0, L"STATIC", L"floor", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                        nullptr);
        timer = CreateWaitableTimerExW(nullptr, nullptr, 2 /* CREATE_WAITABLE_TIMER_HIGH_RESOLUTION */,
                                       TIMER_ALL_ACCESS);
        LARGE_INTEGER due;
        due.QuadPart = -10000;
        if (timer == nullptr || !SetWaitableTimer(timer, &due, 1, nullptr, nullptr, FALSE)) {
            std::printf("wine: error no high-resolution timer\n");
            return 1;
        }
    } else {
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
        if (messages) {
            MsgWaitForMultipleObjectsEx(1, &timer, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        } else {
            Sleep(1);
        }
        ++ticks;
        QueryPerformanceCounter(&now);
        elapsed = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    }
    if (!messages) {
        timeEndPeriod(1);
    }
    std::printf("wine: %s per_s %.1f\n", messages ? "msgwait_floor" : "sleep_floor", ticks / elapsed);
    return 0;
}
