// The game window on Windows: a fixed 640 x 480 client area under a real
// menu bar, its icon, the picture drawn with GDI from a device-independent
// bitmap, and full screen as a borderless window over the monitor with the
// picture scaled, centred and its aspect kept.
#include "platform/common/icon_scale.h"
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_text_codec.h"

#include <imm.h>

#include <algorithm>
#include <cstring>

const wchar_t* win32WindowClassName();

namespace {

const DWORD WINDOWED_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
const size_t PICTURE_STRIDE = WIN32_GAME_WIDTH * 3; // already a multiple of four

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

// Where the picture goes in the client area: itself at 640 x 480 in a window;
// in full screen the largest whole multiple that fits, or, on a screen smaller
// than twice the picture, the largest size with its aspect.
RECT pictureTarget() {
    RECT client{0, 0, WIN32_GAME_WIDTH, WIN32_GAME_HEIGHT};
    Win32State& state = win32State();
    if (!state.fullScreen || state.window == nullptr) {
        return client;
    }
    GetClientRect(state.window, &client);
    const int32_t width = client.right - client.left;
    const int32_t height = client.bottom - client.top;
    int32_t w = 0;
    int32_t h = 0;
    const int32_t whole = std::min(width / WIN32_GAME_WIDTH, height / WIN32_GAME_HEIGHT);
    if (whole >= 2) {
        w = WIN32_GAME_WIDTH * whole;
        h = WIN32_GAME_HEIGHT * whole;
    } else if (int64_t(width) * WIN32_GAME_HEIGHT <= int64_t(height) * WIN32_GAME_WIDTH) {
        w = width;
        h = static_cast<int32_t>(int64_t(width) * WIN32_GAME_HEIGHT / WIN32_GAME_WIDTH);
    } else {
        h = height;
        w = static_cast<int32_t>(int64_t(height) * WIN32_GAME_WIDTH / WIN32_GAME_HEIGHT);
    }
    RECT target;
    target.left = (width - w) / 2;
    target.top = (height - h) / 2;
    target.right = target.left + w;
    target.bottom = target.top + h;
    return target;
}

void drawPictureNow() {
    Win32State& state = win32State();
    if (state.window == nullptr) {
        return;
    }
    HDC dc = GetDC(state.window);
    if (dc != nullptr) {
        win32DrawPicture(dc);
        ReleaseDC(state.window, dc);
    }
}

} // namespace

void win32DrawPicture(HDC dc) {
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
    if (state.fullScreen) {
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
    const std::wstring title = win32Widen(desc.title);
    state.window = CreateWindowExW(0, win32WindowClassName(), title.c_str(), WINDOWED_STYLE, 0, 0,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                   state.menuHandle, state.instance, nullptr);
    if (state.window == nullptr) {
        state.lastError = "cannot create the window (Windows error " + std::to_string(GetLastError()) + ")";
        win32DestroyWindowObjects();
        return 0;
    }
    // A menu bar that wraps onto two lines takes from the client area: make
    // the client area exactly the picture again.
    RECT client;
    GetClientRect(state.window, &client);
    if (client.bottom != WIN32_GAME_HEIGHT || client.right != WIN32_GAME_WIDTH) {
        RECT window;
        GetWindowRect(state.window, &window);
        SetWindowPos(state.window, nullptr, 0, 0, (window.right - window.left) + WIN32_GAME_WIDTH - client.right,
                     (window.bottom - window.top) + WIN32_GAME_HEIGHT - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (desc.iconRgba != nullptr) {
        state.iconBig = makeIcon(desc.iconRgba, GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32);
        state.iconSmall = makeIcon(desc.iconRgba, GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16);
        SendMessageW(state.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state.iconBig));
        SendMessageW(state.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state.iconSmall));
    }
    // Romaji keys reach the game as typed even with a Japanese input method
    // switched on: the window has no input context.
    ImmAssociateContext(state.window, nullptr);
    win32MarkWindowFolder(state.window);
    state.proc = desc.proc;
    state.menuBarAttached = state.menuHandle != nullptr;
    state.picture.assign(PICTURE_STRIDE * WIN32_GAME_HEIGHT, 0);
    PlatformEvent create;
    create.type = PLATFORM_EVENT_CREATE;
    win32Deliver(create);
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
    win32DeliverPaint();
}

void platformDestroyWindow() {
    Win32State& state = win32State();
    if (state.window == nullptr || state.destroying) {
        return;
    }
    state.destroying = true;
    PlatformEvent destroy;
    destroy.type = PLATFORM_EVENT_DESTROY;
    win32Deliver(destroy);
    if (state.fullScreen) {
        platformLeaveFullScreen();
    }
    for (int32_t id : state.timers) {
        KillTimer(state.window, static_cast<UINT_PTR>(id));
    }
    state.proc = nullptr;
    win32DestroyWindowObjects();
    state.menuBar = nullptr;
    state.menuBarAttached = false;
    state.timers.clear();
    state.pendingTimers.clear();
    state.paintPending = false;
    // What was queued for the window goes with it; a posted quit stays.
    state.queue.clear();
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
    state.picture.assign(PICTURE_STRIDE * WIN32_GAME_HEIGHT, 0);
    for (int32_t y = 0; y < rows; ++y) {
        // Game row y from the top is source row (height - 1 - y) and stored row (479 - y).
        const uint8_t* source = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(strideBytes);
        uint8_t* target = state.picture.data() + static_cast<size_t>(WIN32_GAME_HEIGHT - 1 - y) * PICTURE_STRIDE;
        std::memcpy(target, source, static_cast<size_t>(columns) * 3);
    }
    drawPictureNow();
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
