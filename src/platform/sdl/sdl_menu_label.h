#pragma once
// Menu item labels of the SDL backend's drawn menus: Shift-JIS text with "&"
// before the accelerator letter, shown with the "&" taken out and the letter
// underlined, as desktop menus show them.

#include "platform/sdl/sdl_window.h"

#include <cstdint>
#include <string>

// The text as shown: "&x" becomes "x", "&&" becomes "&".
std::string shownText(const char* text);
// The accelerator letter in lower case, or 0.
char acceleratorOf(const char* text);
// Where the accelerator letter is in the shown text (a byte offset), or -1.
int32_t acceleratorOffset(const char* text);
// An item's text at (x, y) with its accelerator letter underlined.
void drawLabel(SdlCanvas& canvas, const std::string& shown, int32_t underlined, int32_t x, int32_t y, uint32_t ink);
