// Message boxes of the SDL backend, drawn inside the window like the menus:
// a panel with the caption, the text lines, an OK button and, when asked, a
// warning icon. Enter, Space, Escape or a click on OK closes it. Without a
// window the desktop's own message box is used.
#include "platform/common/text_codec.h"
#include "platform/common/text_raster.h"
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int32_t CAPTION_HEIGHT = 24;
const int32_t MARGIN = 16;
const int32_t LINE_GAP = 4;
const int32_t ICON_SIZE = 32;
const int32_t BUTTON_WIDTH = 84;
const int32_t BUTTON_HEIGHT = 26;
const char OK_TEXT[] = "OK";

std::vector<std::string> splitLines(const char* text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (*p != '\r') {
            line += *p;
        }
    }
    lines.push_back(line);
    return lines;
}

// Cuts a line wider than `room` into lines that fit: after the last space
// that fits, else after the last whole character that does.
std::vector<std::string> wrapLine(PlatformFont* font, const std::string& line, int32_t room) {
    std::vector<std::string> out;
    std::string rest = line;
    while (platformTextWidth(font, rest.data(), static_cast<int32_t>(rest.size())) > room) {
        size_t fits = 0;
        size_t space = 0;
        for (size_t at = 0, size = 0; (size = textCp932CharacterSize(rest.data(), rest.size(), at)) > 0; at += size) {
            if (platformTextWidth(font, rest.data(), static_cast<int32_t>(at + size)) > room) {
                break;
            }
            fits = at + size;
            if (rest[at] == ' ') {
                space = at;
            }
        }
        if (fits == 0) {
            break; // not even one character fits: leave the line as it is
        }
        const size_t cut = space > 0 ? space : fits;
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(space > 0 ? cut + 1 : cut);
    }
    out.push_back(rest);
    return out;
}

class MessageBoxOverlay : public SdlOverlay {
public:
    MessageBoxOverlay(const char* text, const char* caption, bool warning)
        : lines_(splitLines(text)), caption_(caption != nullptr ? caption : ""), warning_(warning) {
        PlatformFont* font = sdlControlFont();
        cell_ = std::max<int32_t>(textFontCellHeight(font), 1);
        int32_t textLeft = MARGIN + (warning_ ? ICON_SIZE + MARGIN : 0);
        SDL_Rect view = sdlVisibleRect();
        // Lines wider than the view wrap, so that a long folder name is read whole.
        std::vector<std::string> wrapped;
        for (const std::string& line : lines_) {
            for (std::string& part : wrapLine(font, line, view.w - textLeft - MARGIN)) {
                wrapped.push_back(std::move(part));
            }
        }
        lines_ = std::move(wrapped);
        int32_t widest = platformTextWidth(font, caption_.data(), static_cast<int32_t>(caption_.size())) + 8;
        for (const std::string& line : lines_) {
            widest = std::max(widest, platformTextWidth(font, line.data(), static_cast<int32_t>(line.size())));
        }
        int32_t textHeight = static_cast<int32_t>(lines_.size()) * (cell_ + LINE_GAP) - LINE_GAP;
        int32_t bodyHeight = std::max(textHeight, warning_ ? ICON_SIZE : 0);
        rect_.w = std::min(std::max(textLeft + widest + MARGIN, BUTTON_WIDTH + 2 * MARGIN), view.w);
        rect_.h = std::min(CAPTION_HEIGHT + MARGIN + bodyHeight + MARGIN + BUTTON_HEIGHT + MARGIN, view.h);
        rect_.x = view.x + (view.w - rect_.w) / 2;
        rect_.y = view.y + (view.h - rect_.h) / 2;
        textLeft_ = rect_.x + textLeft;
        textTop_ = rect_.y + CAPTION_HEIGHT + MARGIN + (bodyHeight - textHeight) / 2;
        button_ = SDL_Rect{rect_.x + (rect_.w - BUTTON_WIDTH) / 2, rect_.y + rect_.h - MARGIN - BUTTON_HEIGHT,
                           BUTTON_WIDTH, BUTTON_HEIGHT};
    }

    void draw(SdlCanvas& canvas) override {
        PlatformFont* font = sdlControlFont();
        canvasFill(canvas, rect_.x + 4, rect_.y + 4, rect_.w, rect_.h, SDL_COLOR_SHADOW);
        canvasFill(canvas, rect_.x, rect_.y, rect_.w, rect_.h, SDL_COLOR_FACE);
        canvasFrame(canvas, rect_.x, rect_.y, rect_.w, rect_.h, SDL_COLOR_BORDER);
        canvasFill(canvas, rect_.x + 1, rect_.y + 1, rect_.w - 2, CAPTION_HEIGHT - 1, SDL_COLOR_CAPTION);
        canvasText(canvas, font, caption_.data(), static_cast<int32_t>(caption_.size()), rect_.x + 8,
                   rect_.y + (CAPTION_HEIGHT - cell_) / 2, SDL_COLOR_HIGHLIGHT_TEXT);
        if (warning_) {
            canvasWarningIcon(canvas, rect_.x + MARGIN, rect_.y + CAPTION_HEIGHT + MARGIN, ICON_SIZE);
        }
        int32_t y = textTop_;
        for (const std::string& line : lines_) {
            canvasText(canvas, font, line.data(), static_cast<int32_t>(line.size()), textLeft_, y, SDL_COLOR_TEXT);
            y += cell_ + LINE_GAP;
        }
        canvasFill(canvas, button_.x, button_.y, button_.w, button_.h, pressed_ ? 0xFFCCE4F7u : 0xFFE1E1E1u);
        canvasFrame(canvas, button_.x, button_.y, button_.w, button_.h, SDL_COLOR_HIGHLIGHT);
        int32_t okWidth = platformTextWidth(font, OK_TEXT, 2);
        canvasText(canvas, font, OK_TEXT, 2, button_.x + (button_.w - okWidth) / 2, button_.y + (button_.h - cell_) / 2,
                   SDL_COLOR_TEXT);
    }

    void key(SDL_Keycode key) override {
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE) {
            done = true;
        }
    }

    void mouseMove(int32_t, int32_t) override {}

    void mouseButton(int32_t x, int32_t y, uint8_t button, bool down) override {
        if (button != SDL_BUTTON_LEFT) {
            return;
        }
        bool onButton = x >= button_.x && y >= button_.y && x < button_.x + button_.w && y < button_.y + button_.h;
        if (down) {
            pressed_ = onButton;
            dirty = true;
        } else {
            if (pressed_ && onButton) {
                done = true;
            }
            pressed_ = false;
            dirty = true;
        }
    }

    void cancel() override { done = true; }

private:
    std::vector<std::string> lines_;
    std::string caption_;
    bool warning_;
    int32_t cell_ = 16;
    SDL_Rect rect_{0, 0, 0, 0};
    SDL_Rect button_{0, 0, 0, 0};
    int32_t textLeft_ = 0;
    int32_t textTop_ = 0;
    bool pressed_ = false;
};

} // namespace

void platformMessageBox(const char* text, const char* caption, int32_t flags) {
    bool warning = (flags & PLATFORM_MESSAGE_WARNING) != 0;
    if (!sdlWindowAvailable()) {
        std::string utf8Text = textCp932ToUtf8(text);
        std::string utf8Caption = textCp932ToUtf8(caption);
        SDL_ShowSimpleMessageBox(warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION, utf8Caption.c_str(),
                                 utf8Text.c_str(), nullptr);
        return;
    }
    MessageBoxOverlay overlay(text, caption, warning);
    sdlRunModal(&overlay);
}
