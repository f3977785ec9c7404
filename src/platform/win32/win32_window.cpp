// The game window on Windows: a resizable window under a real menu bar, its
// icon, the picture drawn with GDI from a device-independent bitmap, scaled
// as on the other desktops (aspect kept, centred, crisp at a whole multiple,
// smooth in between), Ctrl with + / - / 0 for a size step, and full screen as
// a borderless window over the monitor. The window opens at the screen's top
// left corner at the monitor's own scale (the game is DPI aware: Windows does
// not blur it). A new picture repaints only the rows that changed.
#include "platform/common/event_queue.h"
#include "platform/common/icon_scale.h"
#include "platform/common/row_compare.h"
#include "platform/common/window_steps.h"
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_text_codec.h"

#include <imm.h>

#include <algorithm>
#include <cstring>

const wchar_t* win32WindowClassName();

namespace {

const DWORD WINDOWED_STYLE =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
const size_t PICTURE_STRIDE = WIN32_GAME_WIDTH * 3; // already a multiple of four
// A whole-number scale is taken while it reaches at least this share of the
// best fit, as on the other desktops: 2x on 1920 x 1080, not 1x on 1366 x 768.
const double WHOLE_SHARE = 0.85;

// The window's dots per inch (96 at 100 %), through the calls of the Windows
// versions that have them.
UINT windowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    UINT dpi = getDpi != nullptr && window != nullptr ? getDpi(window) : 0;
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = screen != nullptr ? static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX)) : 96;
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi > 0 ? dpi : 96;
}

// The size the window opens at, and comes back to with Ctrl+0: the
// picture at the monitor's scale (640 x 480 at 100 %, 960 x 720 at 150 %).
SIZE openingClientSize(HWND window) {
    const UINT dpi = windowDpi(window);
    return SIZE{static_cast<LONG>(MulDiv(WIN32_GAME_WIDTH, static_cast<int>(dpi), 96)),
                static_cast<LONG>(MulDiv(WIN32_GAME_HEIGHT, static_cast<int>(dpi), 96))};
}

// Makes the window's client area `size` (the menu bar above it, however
// many lines it wraps onto).
void setClientSize(HWND window, SIZE size, UINT flags) {
    RECT windowRect;
    RECT client;
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &client);
    const int32_t frameWidth = (windowRect.right - windowRect.left) - (client.right - client.left);
    const int32_t frameHeight = (windowRect.bottom - windowRect.top) - (client.bottom - client.top);
    SetWindowPos(window, nullptr, 0, 0, size.cx + frameWidth, size.cy + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    // The menu bar may wrap anew at the new width: once more.
    GetClientRect(window, &client);
    if (client.right != size.cx || client.bottom != size.cy) {
        GetWindowRect(window, &windowRect);
        SetWindowPos(window, nullptr, 0, 0, (windowRect.right - windowRect.left) + size.cx - client.right,
                     (windowRect.bottom - windowRect.top) + size.cy - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
}

// A 32 x 32 RGBA picture as a Windows icon (colour with alpha, and its mask).
HICON makeIcon(const uint8_t* rgba, int32_t size) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size; // top-down
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr || bits == nullptr) {
        return nullptr;
    }
    // Scaled from the 32 x 32 picture as the other desktops' icons are.
    const std::vector<uint8_t> scaled = iconScale(rgba, 32, size);
    uint32_t* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < scaled.size() / 4; ++i) {
        const uint8_t* p = scaled.data() + i * 4;
        out[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

// Where the picture goes in the client area: aspect kept and centred; the
// largest whole multiple while it fills nearly as much as the best fit does,
// else the best fit, as on the other desktops.
RECT pictureTarget() {
    RECT client{0, 0, WIN32_GAME_WIDTH, WIN32_GAME_HEIGHT};
    Win32State& state = win32State();
    if (state.window == nullptr) {
        return client;
    }
    GetClientRect(state.window, &client);
    const int32_t width = std::max<int32_t>(client.right - client.left, 1);
    const int32_t height = std::max<int32_t>(client.bottom - client.top, 1);
    int32_t w = width;
    int32_t h = height;
    if (int64_t(width) * WIN32_GAME_HEIGHT > int64_t(height) * WIN32_GAME_WIDTH) {
        w = std::max<int32_t>(1, static_cast<int32_t>(int64_t(height) * WIN32_GAME_WIDTH / WIN32_GAME_HEIGHT));
    } else {
        h = std::max<int32_t>(1, static_cast<int32_t>(int64_t(width) * WIN32_GAME_HEIGHT / WIN32_GAME_WIDTH));
    }
    const double fit = std::min(double(width) / WIN32_GAME_WIDTH, double(height) / WIN32_GAME_HEIGHT);
    const int32_t whole = std::min(width / WIN32_GAME_WIDTH, height / WIN32_GAME_HEIGHT);
    if (whole >= 1 && whole >= WHOLE_SHARE * fit) {
        w = WIN32_GAME_WIDTH * whole;
        h = WIN32_GAME_HEIGHT * whole;
    }
    RECT target;
    target.left = (width - w) / 2;
    target.top = (height - h) / 2;
    target.right = target.left + w;
    target.bottom = target.top + h;
    return target;
}

// Draws the picture's rows first..last (from the top) where they lie in the window.
void drawRowsNow(int32_t first, int32_t last) {
    Win32State& state = win32State();
    if (state.window == nullptr || first > last) {
        return;
    }
    HDC dc = GetDC(state.window);
    if (dc == nullptr) {
        return;
    }
    const RECT target = pictureTarget();
    const int32_t h = target.bottom - target.top;
    // One window row more on each side: a smoothly scaled row takes from its neighbours.
    const int32_t top = target.top + static_cast<int32_t>(int64_t(first) * h / WIN32_GAME_HEIGHT) - 1;
    const int32_t bottom =
        target.top + static_cast<int32_t>((int64_t(last + 1) * h + WIN32_GAME_HEIGHT - 1) / WIN32_GAME_HEIGHT) + 1;
    IntersectClipRect(dc, target.left, std::max<int32_t>(top, target.top), target.right,
                      std::min<int32_t>(bottom, target.bottom));
    win32DrawPicture(dc, false);
    ReleaseDC(state.window, dc);
}

} // namespace

void win32DrawPicture(HDC dc, bool withBars) {
    Win32State& state = win32State();
    if (state.picture.empty()) {
        state.picture.assign(PICTURE_STRIDE * WIN32_GAME_HEIGHT, 0);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = WIN32_GAME_WIDTH;
    info.bmiHeader.biHeight = WIN32_GAME_HEIGHT; // bottom-up, as the game keeps it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const RECT target = pictureTarget();
    if (withBars) {
        RECT client;
        GetClientRect(state.window, &client);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RECT bars[4] = {{client.left, client.top, client.right, target.top},
                        {client.left, target.bottom, client.right, client.bottom},
                        {client.left, target.top, target.left, target.bottom},
                        {target.right, target.top, client.right, target.bottom}};
        for (const RECT& bar : bars) {
            if (bar.right > bar.left && bar.bottom > bar.top) {
                FillRect(dc, &bar, black);
            }
        }
    }
    const int32_t w = target.right - target.left;
    const int32_t h = target.bottom - target.top;
    // Whole multiples stay crisp; other sizes are smoothed.
    const bool whole = w % WIN32_GAME_WIDTH == 0 && h % WIN32_GAME_HEIGHT == 0;
    SetStretchBltMode(dc, whole ? COLORONCOLOR : HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, target.left, target.top, w, h, 0, 0, WIN32_GAME_WIDTH, WIN32_GAME_HEIGHT, state.picture.data(),
                  &info, DIB_RGB_COLORS, SRCCOPY);
}

bool win32ClientToGame(int32_t x, int32_t y, int32_t* gx, int32_t* gy, bool clamp) {
    const RECT target = pictureTarget();
    const int32_t w = target.right - target.left;
    const int32_t h = target.bottom - target.top;
    if (w <= 0 || h <= 0) {
        return false;
    }
    int64_t px = int64_t(x - target.left) * WIN32_GAME_WIDTH / w;
    int64_t py = int64_t(y - target.top) * WIN32_GAME_HEIGHT / h;
    if (clamp) {
        px = std::clamp<int64_t>(x < target.left ? 0 : px, 0, WIN32_GAME_WIDTH - 1);
        py = std::clamp<int64_t>(y < target.top ? 0 : py, 0, WIN32_GAME_HEIGHT - 1);
    } else if (x < target.left || y < target.top || px >= WIN32_GAME_WIDTH || py >= WIN32_GAME_HEIGHT) {
        return false;
    }
    *gx = static_cast<int32_t>(px);
    *gy = static_cast<int32_t>(py);
    return true;
}

bool win32GameToClient(int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
    const RECT target = pictureTarget();
    const int32_t w = target.right - target.left;
    const int32_t h = target.bottom - target.top;
    if (w <= 0 || h <= 0) {
        return false;
    }
    *cx = target.left + static_cast<int32_t>(int64_t(x) * w / WIN32_GAME_WIDTH);
    *cy = target.top + static_cast<int32_t>(int64_t(y) * h / WIN32_GAME_HEIGHT);
    return true;
}

// Ctrl with + or - makes the window a whole step larger or smaller, as on
// the other desktops (platform/common/window_steps: + only to a step that
// fits the monitor's free area, - from between two steps to the lower one,
// neither ever the other way); Ctrl+0 gives back the size it opened at, no
// larger than the free area. Moved back onto the free area when it grows
// past an edge. Nothing in full screen or while maximised.
void win32StepWindowScale(int32_t step) {
    Win32State& state = win32State();
    if (state.window == nullptr || state.fullScreen || IsZoomed(state.window) || IsIconic(state.window)) {
        return;
    }
    RECT client;
    GetClientRect(state.window, &client);
    const int32_t width = client.right;
    const int32_t height = client.bottom;
    RECT windowRect;
    GetWindowRect(state.window, &windowRect);
    const int32_t frameWidth = (windowRect.right - windowRect.left) - width;
    const int32_t frameHeight = (windowRect.bottom - windowRect.top) - height;
    WindowStepSizes sizes{width, height, WIN32_GAME_WIDTH, WIN32_GAME_HEIGHT, 0, 0};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(state.window, MONITOR_DEFAULTTONEAREST);
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
        sizes.roomWidth = (info.rcWork.right - info.rcWork.left) - frameWidth;
        sizes.roomHeight = (info.rcWork.bottom - info.rcWork.top) - frameHeight;
    }
    SIZE wanted = openingClientSize(state.window);
    if (step != 0) {
        const int32_t factor = windowStepNext(sizes, step);
        if (factor < 1) {
            return;
        }
        wanted = SIZE{WIN32_GAME_WIDTH * factor, WIN32_GAME_HEIGHT * factor};
    } else {
        const int32_t most = std::max(1, windowStepsFitting(sizes));
        if (wanted.cx > int64_t(most) * WIN32_GAME_WIDTH || wanted.cy > int64_t(most) * WIN32_GAME_HEIGHT) {
            wanted = SIZE{most * WIN32_GAME_WIDTH, most * WIN32_GAME_HEIGHT};
        }
    }
    if (wanted.cx == width && wanted.cy == height) {
        return;
    }
    setClientSize(state.window, wanted, 0);
    if (monitor != nullptr && info.cbSize != 0 && info.rcWork.right > info.rcWork.left) {
        GetWindowRect(state.window, &windowRect);
        const RECT& work = info.rcWork;
        const LONG x = std::max(work.left, std::min(windowRect.left, work.right - (windowRect.right - windowRect.left)));
        const LONG y = std::max(work.top, std::min(windowRect.top, work.bottom - (windowRect.bottom - windowRect.top)));
        if (x != windowRect.left || y != windowRect.top) {
            SetWindowPos(state.window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    InvalidateRect(state.window, nullptr, FALSE);
}

// The window moved to a monitor of another scale: the size Windows suggests.
void win32DpiChanged(const RECT* suggested) {
    Win32State& state = win32State();
    if (state.window == nullptr || state.fullScreen || suggested == nullptr) {
        return;
    }
    SetWindowPos(state.window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(state.window, nullptr, FALSE);
}

// The display's resolution or arrangement changed: full screen covers the
// monitor the window is on as it is now.
void win32DisplayChanged() {
    Win32State& state = win32State();
    if (state.window == nullptr || !state.fullScreen) {
        return;
    }
    HMONITOR monitor = MonitorFromWindow(state.window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        return;
    }
    const RECT& area = info.rcMonitor;
    SetWindowPos(state.window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    InvalidateRect(state.window, nullptr, TRUE);
}

// The window is never made smaller than half the picture.
void win32LimitTrackSize(MINMAXINFO* limits) {
    Win32State& state = win32State();
    if (state.window == nullptr || state.fullScreen || limits == nullptr) {
        return;
    }
    RECT windowRect;
    RECT client;
    GetWindowRect(state.window, &windowRect);
    GetClientRect(state.window, &client);
    limits->ptMinTrackSize.x = WIN32_GAME_WIDTH / 2 + (windowRect.right - windowRect.left) - client.right;
    limits->ptMinTrackSize.y = WIN32_GAME_HEIGHT / 2 + (windowRect.bottom - windowRect.top) - client.bottom;
}

void win32DestroyWindowObjects() {
    Win32State& state = win32State();
    if (state.window != nullptr) {
        win32UnmarkWindowFolder(state.window);
        SetMenu(state.window, nullptr);
        DestroyWindow(state.window);
        state.window = nullptr;
    }
    if (state.menuHandle != nullptr) {
        DestroyMenu(state.menuHandle);
        state.menuHandle = nullptr;
    }
    for (HICON* icon : {&state.iconBig, &state.iconSmall}) {
        if (*icon != nullptr) {
            DestroyIcon(*icon);
            *icon = nullptr;
        }
    }
}

// ---------------------------------------------------------------- window

int platformCreateWindow(const PlatformWindowDesc& desc) {
    Win32State& state = win32State();
    if (!state.initialised || state.window != nullptr || desc.proc == nullptr) {
        return 0;
    }
    state.menuBar = desc.menuBar;
    state.menuHandle = desc.menuBar != nullptr ? win32BuildMenuBar(desc.menuBar) : nullptr;
    RECT frame{0, 0, WIN32_GAME_WIDTH, WIN32_GAME_HEIGHT};
    AdjustWindowRectEx(&frame, WINDOWED_STYLE, state.menuHandle != nullptr, 0);
    // At (0, 0) on the screen, as the original game opens.
    const std::wstring title = win32Widen(desc.title);
    state.window = CreateWindowExW(0, win32WindowClassName(), title.c_str(), WINDOWED_STYLE, 0, 0,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                   state.menuHandle, state.instance, nullptr);
    if (state.window == nullptr) {
        state.lastError = "cannot create the window (Windows error " + std::to_string(GetLastError()) + ")";
        win32DestroyWindowObjects();
        return 0;
    }
    // The picture at the monitor's scale; a menu bar that wraps onto two
    // lines takes from the client area, which is made the size again.
    setClientSize(state.window, openingClientSize(state.window), 0);
    if (desc.iconRgba != nullptr) {
        const int32_t big = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
        const int32_t small = GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16;
        // The program's own icon group (number 200) where it carries one,
        // each size drawn for that size; else made here from the picture.
        state.iconBig = static_cast<HICON>(LoadImageW(state.instance, MAKEINTRESOURCEW(200), IMAGE_ICON, big, big, 0));
        state.iconSmall =
            static_cast<HICON>(LoadImageW(state.instance, MAKEINTRESOURCEW(200), IMAGE_ICON, small, small, 0));
        if (state.iconBig == nullptr) {
            state.iconBig = makeIcon(desc.iconRgba, big);
        }
        if (state.iconSmall == nullptr) {
            state.iconSmall = makeIcon(desc.iconRgba, small);
        }
        SendMessageW(state.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state.iconBig));
        SendMessageW(state.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state.iconSmall));
    }
    // Romaji keys reach the game as typed even with a Japanese input method
    // switched on: the window has no input context.
    ImmAssociateContext(state.window, nullptr);
    win32MarkWindowFolder(state.window);
    eventQueueSetProcedure(desc.proc);
    state.menuBarAttached = state.menuHandle != nullptr;
    state.picture.assign(PICTURE_STRIDE * WIN32_GAME_HEIGHT, 0);
    PlatformEvent create;
    create.type = PLATFORM_EVENT_CREATE;
    eventQueueDeliver(create);
    return 1;
}

void platformShowWindow() {
    Win32State& state = win32State();
    if (state.window == nullptr) {
        return;
    }
    ShowWindow(state.window, SW_SHOWNORMAL);
    SetForegroundWindow(state.window);
    UpdateWindow(state.window);
    eventQueueDeliverPaint();
}

void platformDestroyWindow() {
    Win32State& state = win32State();
    if (state.window == nullptr || state.destroying) {
        return;
    }
    state.destroying = true;
    PlatformEvent destroy;
    destroy.type = PLATFORM_EVENT_DESTROY;
    eventQueueDeliver(destroy);
    if (state.fullScreen) {
        platformLeaveFullScreen();
    }
    for (int32_t id : eventQueueTimerIds()) {
        KillTimer(state.window, static_cast<UINT_PTR>(id));
    }
    eventQueueSetProcedure(nullptr);
    win32DestroyWindowObjects();
    state.menuBar = nullptr;
    state.menuBarAttached = false;
    // What was queued for the window goes with it; a posted quit stays.
    eventQueueWindowGone();
    eventQueueDropEntries();
    state.destroying = false;
}

void platformPresent(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes) {
    Win32State& state = win32State();
    if (state.window == nullptr || pixels == nullptr || width <= 0 || height <= 0 || strideBytes < width * 3) {
        return;
    }
    // The game's rows are bottom-up like the bitmap's: the last row of the
    // game's picture is the first stored. A smaller picture leaves black
    // around it, anchored at the top left as on the other desktops.
    const int32_t columns = std::min(width, WIN32_GAME_WIDTH);
    const int32_t rows = std::min(height, WIN32_GAME_HEIGHT);
    const size_t used = static_cast<size_t>(columns) * 3;
    if (state.picture.size() != PICTURE_STRIDE * WIN32_GAME_HEIGHT) {
        state.picture.assign(PICTURE_STRIDE * WIN32_GAME_HEIGHT, 0);
    }
    int32_t first = WIN32_GAME_HEIGHT;
    int32_t last = -1;
    for (int32_t y = 0; y < WIN32_GAME_HEIGHT; ++y) {
        // Game row y from the top is source row (height - 1 - y) and stored row (479 - y).
        uint8_t* target = state.picture.data() + static_cast<size_t>(WIN32_GAME_HEIGHT - 1 - y) * PICTURE_STRIDE;
        bool changed = false;
        if (y < rows) {
            const uint8_t* source = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(strideBytes);
            if (!rowsEqual(target, source, used)) {
                std::memcpy(target, source, used);
                changed = true;
            }
        }
        // Beyond a smaller picture: black.
        const size_t from = y < rows ? used : 0;
        for (size_t i = from; i < PICTURE_STRIDE; ++i) {
            if (target[i] != 0) {
                std::memset(target + from, 0, PICTURE_STRIDE - from);
                changed = true;
                break;
            }
        }
        if (changed) {
            first = std::min(first, y);
            last = y;
        }
    }
    drawRowsNow(first, last);
}

// ---------------------------------------------------------------- full screen

int platformEnterFullScreen() {
    Win32State& state = win32State();
    if (state.window == nullptr) {
        return 0;
    }
    if (state.fullScreen) {
        return 1;
    }
    HMONITOR monitor = MonitorFromWindow(state.window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        return 0;
    }
    state.savedPlacement.length = sizeof state.savedPlacement;
    GetWindowPlacement(state.window, &state.savedPlacement);
    state.savedStyle = GetWindowLongPtrW(state.window, GWL_STYLE);
    state.fullScreen = true;
    SetMenu(state.window, nullptr);
    SetWindowLongPtrW(state.window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const RECT& area = info.rcMonitor;
    SetWindowPos(state.window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    InvalidateRect(state.window, nullptr, TRUE);
    return 1;
}

void platformLeaveFullScreen() {
    Win32State& state = win32State();
    if (state.window == nullptr || !state.fullScreen) {
        return;
    }
    state.fullScreen = false;
    SetWindowLongPtrW(state.window, GWL_STYLE, state.savedStyle);
    if (state.menuBarAttached && state.menuHandle != nullptr) {
        SetMenu(state.window, state.menuHandle);
    }
    SetWindowPlacement(state.window, &state.savedPlacement);
    SetWindowPos(state.window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    InvalidateRect(state.window, nullptr, TRUE);
}
