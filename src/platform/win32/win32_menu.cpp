// Menus and message boxes on Windows: a real menu bar and pop-up built from
// the game's menu resources (accelerator letters, check marks, keyboard and
// mouse as Windows does them), and MessageBoxW. While they are open Windows
// runs its own modal loop; timers and paints still reach the game.
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_text_codec.h"

namespace {

void appendItems(HMENU menu, const PlatformMenuItem* items, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const PlatformMenuItem& item = items[i];
        const std::wstring text = win32Widen(item.text);
        if (item.children != nullptr) {
            HMENU child = CreatePopupMenu();
            appendItems(child, item.children, item.childCount);
            AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(child), text.c_str());
        } else if (text.empty()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.command), text.c_str());
        }
    }
}

} // namespace

HMENU win32BuildMenuBar(const PlatformMenu* menu) {
    HMENU bar = CreateMenu();
    if (bar != nullptr && menu != nullptr) {
        appendItems(bar, menu->items, menu->count);
    }
    return bar;
}

void win32ApplyChecks() {
    Win32State& state = win32State();
    if (state.menuHandle == nullptr) {
        return;
    }
    for (const auto& [command, checked] : state.checks) {
        CheckMenuItem(state.menuHandle, static_cast<UINT>(command), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

// Opens the menu bar from the keyboard: with a letter, the menu it
// underlines; without, the bar itself, as Alt alone or F10 does.
void win32OpenMenuBar(wchar_t letter) {
    Win32State& state = win32State();
    if (state.window == nullptr || !state.menuBarAttached || state.menuHandle == nullptr || state.fullScreen) {
        return;
    }
    win32ApplyChecks();
    // The letter's own character message is still queued: the menu would
    // take it as a second press and choose the first item.
    MSG pending;
    while (PeekMessageW(&pending, state.window, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
    }
    SendMessageW(state.window, WM_SYSCOMMAND, SC_KEYMENU, letter);
}

// ---------------------------------------------------------------- menus in the window

void platformSetMenuBar(const PlatformMenu* menu) {
    Win32State& state = win32State();
    state.menuBar = menu;
    if (state.window == nullptr) {
        return;
    }
    HMENU old = state.menuHandle;
    state.menuHandle = menu != nullptr ? win32BuildMenuBar(menu) : nullptr;
    state.menuBarAttached = state.menuHandle != nullptr;
    if (!state.fullScreen) {
        SetMenu(state.window, state.menuHandle);
    }
    if (old != nullptr) {
        DestroyMenu(old);
    }
    win32ApplyChecks();
}

void platformCheckMenuItem(int32_t command, int checked) {
    Win32State& state = win32State();
    state.checks[command] = checked != 0;
    if (state.menuHandle != nullptr) {
        CheckMenuItem(state.menuHandle, static_cast<UINT>(command), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

int platformMenuItemChecked(int32_t command) {
    Win32State& state = win32State();
    auto it = state.checks.find(command);
    return it != state.checks.end() && it->second ? 1 : 0;
}

void platformDetachMenuBar() {
    Win32State& state = win32State();
    state.menuBarAttached = false;
    if (state.window != nullptr) {
        SetMenu(state.window, nullptr);
    }
}

void platformAttachMenuBar() {
    Win32State& state = win32State();
    state.menuBarAttached = state.menuHandle != nullptr;
    if (state.window != nullptr && !state.fullScreen) {
        SetMenu(state.window, state.menuHandle);
    }
}

int platformMenuBarAttached() { return win32State().menuBarAttached ? 1 : 0; }

void platformTrackPopupMenu(const PlatformMenuItem* menu, const int32_t* checked, int32_t checkedCount, int32_t x,
                            int32_t y) {
    Win32State& state = win32State();
    if (state.window == nullptr || menu == nullptr || menu->children == nullptr) {
        return;
    }
    HMENU popup = CreatePopupMenu();
    appendItems(popup, menu->children, menu->childCount);
    for (int32_t i = 0; i < checkedCount && checked != nullptr; ++i) {
        CheckMenuItem(popup, static_cast<UINT>(checked[i]), MF_BYCOMMAND | MF_CHECKED);
    }
    // Game coordinates are the picture's: where that point is in the window,
    // scaled and centred as the picture is (in full screen too, where black
    // borders lie around it), then on the screen.
    POINT at{x, y};
    int32_t cx = 0;
    int32_t cy = 0;
    if (win32GameToClient(x, y, &cx, &cy)) {
        at = POINT{cx, cy};
    }
    ClientToScreen(state.window, &at);
    // A pop-up opened by a key with Alt (記録 in full screen): that key's
    // character message is still queued, and the menu would take it as a
    // press of its own letter and choose that entry at once.
    MSG pending;
    while (PeekMessageW(&pending, state.window, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
    }
    win32EnterModal();
    SetForegroundWindow(state.window);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN,
                                                         at.x, at.y, 0, state.window, nullptr));
    PostMessageW(state.window, WM_NULL, 0, 0);
    win32LeaveModal();
    DestroyMenu(popup);
    if (chosen != 0) {
        PlatformEvent command;
        command.type = PLATFORM_EVENT_COMMAND;
        command.command = static_cast<int32_t>(chosen);
        win32Push(command);
    }
}

// ---------------------------------------------------------------- message box

void platformMessageBox(const char* text, const char* caption, int32_t flags) {
    Win32State& state = win32State();
    // The folder as Windows names it, also its characters outside the code page.
    const std::wstring body = win32MessageText(text);
    const std::wstring title = win32Widen(caption);
    UINT style = MB_OK | MB_SETFOREGROUND;
    if ((flags & PLATFORM_MESSAGE_WARNING) != 0) {
        style |= MB_ICONWARNING;
    }
    HWND owner = (flags & PLATFORM_MESSAGE_OWNED) != 0 ? state.window : nullptr;
    if (owner == nullptr) {
        style |= MB_TASKMODAL;
    }
    win32EnterModal();
    MessageBoxW(owner, body.c_str(), title.c_str(), style);
    win32LeaveModal();
}
