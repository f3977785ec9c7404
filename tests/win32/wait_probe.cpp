// The Windows backend's frame-loop wait, checked by counting, never by the
// clock: a character posted just before the loop's 1 ms sleep reaches the
// window procedure within two sleeps (on Windows the wait wakes for it, under
// Wine the queue is asked after every other sleep), and the game's timer
// keeps reaching it while a message box's own loop runs. Run under Wine in
// an X server by wine_wait_test.sh; prints "ok: ..." or "FAIL: ..." lines
// and exits 0 only when every check passed.
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>

namespace {

int characters = 0;
int timersInBox = 0;
bool inBox = false;

BOOL CALLBACK closeBox(HWND window, LPARAM) {
    wchar_t name[16];
    if (GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32770") == 0) {
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

int procedure(const PlatformEvent& event) {
    if (event.type == PLATFORM_EVENT_CHARACTER) {
        ++characters;
    } else if (event.type == PLATFORM_EVENT_TIMER && inBox && ++timersInBox == 3) {
        EnumThreadWindows(GetCurrentThreadId(), closeBox, 0);
    }
    return 1;
}

// One turn of the game's frame loop: every waiting event, then the sleep.
void frameTurn() {
    while (platformEventWaiting() == 1) {
        int32_t code = 0;
        if (platformDispatchEvent(&code) != 1) {
            break;
        }
    }
    platformSleep(1);
}

// A guard against a wait that never ends: the probe fails instead of hanging.
DWORD WINAPI watchdog(LPVOID) {
    Sleep(120000);
    std::printf("FAIL: the probe did not finish in two minutes\n");
    std::fflush(stdout);
    ExitProcess(3);
}

} // namespace

int main() {
    CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr);
    if (platformInit() != 1) {
        std::printf("FAIL: platformInit\n");
        return 1;
    }
    PlatformWindowDesc desc{};
    desc.title = "wait probe";
    desc.proc = procedure;
    if (platformCreateWindow(desc) != 1) {
        std::printf("FAIL: no window: %s\n", platformLastError());
        return 1;
    }
    platformShowWindow();
    HWND window = FindWindowW(nullptr, L"wait probe");
    if (window == nullptr) {
        std::printf("FAIL: the window is not found by its title\n");
        return 1;
    }
    for (int i = 0; i < 50; ++i) {
        frameTurn();
    }
    int failures = 0;
    // Posted at every phase of the loop's look-and-skip rhythm: before the
    // first, second and third sleep after the last one taken.
    for (int phase = 0; phase < 3; ++phase) {
        for (int repeat = 0; repeat < 4; ++repeat) {
            for (int i = 0; i < phase; ++i) {
                frameTurn();
            }
            const int before = characters;
            PostMessageW(window, WM_CHAR, L'a', 0);
            int sleeps = 0;
            while (characters == before && sleeps < 10) {
                platformSleep(1);
                ++sleeps;
                while (platformEventWaiting() == 1) {
                    int32_t code = 0;
                    if (platformDispatchEvent(&code) != 1) {
                        break;
                    }
                }
            }
            if (characters != before + 1 || sleeps > 2) {
                std::printf("FAIL: a character posted before sleep %d came after %d sleeps (%d characters)\n",
                            phase + 1, sleeps, characters - before);
                ++failures;
            }
        }
    }
    if (failures == 0) {
        std::printf("ok: every posted character came within two sleeps\n");
    }
    platformSetTimer(7, 10);
    inBox = true;
    platformMessageBox("wait probe", "wait probe", 0);
    inBox = false;
    platformKillTimer(7);
    if (timersInBox < 3) {
        std::printf("FAIL: %d timer events in the message box\n", timersInBox);
        ++failures;
    } else {
        std::printf("ok: the timer reached the game in the message box's loop\n");
    }
    platformShutdown();
    return failures == 0 ? 0 : 1;
}
