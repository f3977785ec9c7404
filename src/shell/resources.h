#pragma once
// What the shell takes from the program's own resources, by name, the way a
// program loads its menus and icon: the menus, the window icon, the window
// class name and the title. The data itself lives in resources/.

#include "platform/platform.h"

#include <cstdint>

constexpr int32_t RESOURCE_ICON_ID = 200;
constexpr int32_t RESOURCE_ICON_SIZE = 32;

// "MENU_NAME" (the menu bar: the three settings menus and 記録), "MYPOPUP"
// (the right-click menu, one top-level sub-menu holding the three settings
// menus) or "RECORDSPOPUP" (one top-level sub-menu, the bar's 記録, for full
// screen); null for any other name.
const PlatformMenu* resourceMenu(const char* name);
// Icon 200: 32 x 32 pixels, RGBA, rows top-down; null for any other number.
const uint8_t* resourceIcon(int32_t id);
// "Tavine Window".
const char* resourceWindowClass();
// The window title, Shift-JIS.
const char* resourceWindowTitle();
