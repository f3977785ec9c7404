#pragma once
// Between the parts of the Windows backend. win32_platform.cpp owns the
// state: it feeds the shared event queue (platform/common/event_queue) from
// the window procedure, and runs timers and modal loops;
// win32_window.cpp the window, its picture and full screen; win32_menu.cpp the
// menu bar, the pop-up and message boxes; win32_audio.cpp effects and music.

#include "platform/common/event_queue.h"
#include "platform/platform.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int32_t WIN32_GAME_WIDTH = 640;
constexpr int32_t WIN32_GAME_HEIGHT = 480;

struct Win32State {
    bool initialised = false;
    std::string lastError;
    HINSTANCE instance = nullptr;

    HWND window = nullptr;
    bool destroying = false;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;

    const PlatformMenu* menuBar = nullptr;
    HMENU menuHandle = nullptr;
    bool menuBarAttached = false;
    std::map<int32_t, bool> checks;

    std::vector<uint8_t> picture; // the last presented picture: 24-bit rows bottom-up
    // The queue, the paint request and the timer table are
    // platform/common/event_queue's; Windows tells when a timer is due.
    int32_t modalDepth = 0; // menus and message boxes open

    EventQueueAlt alt;
    wchar_t highSurrogate = 0;

    bool fullScreen = false;
    WINDOWPLACEMENT savedPlacement{};
    LONG_PTR savedStyle = 0;
};

Win32State& win32State();

// win32_platform.cpp
void win32Push(const PlatformEvent& event, bool closeKey = false);
// Runs `modal` (a menu, a pop-up, a message box) with timers and paints
// delivered straight to the game while it is open.
void win32EnterModal();
void win32LeaveModal();
LRESULT CALLBACK win32WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The name shared by every game in the working folder (win32_working_folder.cpp),
// and the window's mark of it, by which a second start finds the first.
std::wstring win32FolderKey();
void win32MarkWindowFolder(HWND window);
void win32UnmarkWindowFolder(HWND window);

// win32_window.cpp
void win32DrawPicture(HDC dc, bool withBars = true);
bool win32ClientToGame(int32_t x, int32_t y, int32_t* gx, int32_t* gy, bool clamp);
bool win32GameToClient(int32_t x, int32_t y, int32_t* cx, int32_t* cy);
void win32StepWindowScale(int32_t step);
void win32DpiChanged(const RECT* suggested);
void win32DisplayChanged();
void win32LimitTrackSize(MINMAXINFO* limits);
void win32DestroyWindowObjects();

// win32_menu.cpp
HMENU win32BuildMenuBar(const PlatformMenu* menu);
void win32ApplyChecks();
void win32OpenMenuBar(wchar_t letter);

// win32_audio.cpp
void win32AudioShutdown();
void win32MusicNotify(WPARAM flags);
