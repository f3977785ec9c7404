// Menu item labels: the accelerator letter found, taken out of the text
// shown, and underlined where it is drawn.
#include "platform/sdl/sdl_menu_label.h"

#include "platform/common/text_raster.h"

#include <algorithm>

namespace {

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

} // namespace

// The text as shown: "&x" becomes "x", "&&" becomes "&".
std::string shownText(const char* text) {
    std::string shown;
    if (text == nullptr) {
        return shown;
    }
    for (size_t i = 0; text[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && text[i + 1] != '\0') {
            shown += text[i];
            shown += text[i + 1];
            ++i;
        } else if (c == '&') {
            if (text[i + 1] == '&') {
                shown += '&';
                ++i;
            }
        } else {
            shown += text[i];
        }
    }
    return shown;
}

// The accelerator letter in lower case, or 0.
char acceleratorOf(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    for (size_t i = 0; text[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && text[i + 1] != '\0') {
            ++i;
        } else if (c == '&') {
            char next = text[i + 1];
            if (next == '&') {
                ++i;
                continue;
            }
            if (next >= 'A' && next <= 'Z') {
                return static_cast<char>(next - 'A' + 'a');
            }
            if ((next >= 'a' && next <= 'z') || (next >= '0' && next <= '9')) {
                return next;
            }
            return 0;
        }
    }
    return 0;
}

// Where the accelerator letter is in the shown text (a byte offset), or -1.
int32_t acceleratorOffset(const char* text) {
    if (text == nullptr) {
        return -1;
    }
    int32_t shown = 0;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && text[i + 1] != '\0') {
            ++i;
            shown += 2;
        } else if (c == '&') {
            if (text[i + 1] == '&') {
                ++i;
                ++shown;
                continue;
            }
            return acceleratorOf(text) != 0 ? shown : -1;
        } else {
            ++shown;
        }
    }
    return -1;
}

// An item's text with its accelerator letter underlined, as desktop menus show it.
void drawLabel(SdlCanvas& canvas, const std::string& shown, int32_t underlined, int32_t x, int32_t y, uint32_t ink) {
    PlatformFont* font = sdlControlFont();
    canvasText(canvas, font, shown.data(), static_cast<int32_t>(shown.size()), x, y, ink);
    if (underlined >= 0 && static_cast<size_t>(underlined) < shown.size()) {
        int32_t left = x + platformTextWidth(font, shown.data(), underlined);
        int32_t width = platformTextWidth(font, shown.data() + underlined, 1);
        // A row clear of the letter's foot, inside the text's cell.
        int32_t row = std::min(textFontBaseline(font) + 2, textFontCellHeight(font) - 1);
        canvasFill(canvas, left, y + row, width, 1, ink);
    }
}
