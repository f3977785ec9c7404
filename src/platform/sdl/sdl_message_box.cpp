// Message boxes of the SDL backend, drawn inside the window like the menus:
// a panel with the caption, the text lines, an OK button and, when asked, a
// warning icon. Enter, Space, Escape or a click on OK closes it. Without a
// window the desktop's own message box is used.
//
// SDL shows the desktop's box from a process of its own (forked on X11, a
// dialog program on Wayland) and waits for it whatever signal comes. So the
// game knows that process: it tells its pid, through a shared page, the
// moment it is made; a termination signal then ends it, and with it the
// wait, and the process goes with the game if the game is killed outright.
#include "platform/common/text_codec.h"
#include "platform/common/text_raster.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_window.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <new>
#include <string>
#include <vector>

namespace {

// Shared between the game and the box's process.
struct DesktopBox {
    std::atomic<int> open{0};     // the game waits on a desktop box
    std::atomic<int> child{0};    // its process, 0 until that has started
    std::atomic<int> signalled{0}; // a termination signal came while it was open
};
DesktopBox* desktopBox = nullptr;

// In every process forked while a desktop box opens: the box's process takes
// the usual end on a signal (not the game's handler, which only asks the
// game to close), goes when the game goes, and ends at once when a signal
// came before the game could know its pid.
void inBoxProcess() {
    if (desktopBox == nullptr || desktopBox->open.load() == 0) {
        return;
    }
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    desktopBox->child.store(static_cast<int>(getpid()));
    if (desktopBox->signalled.load() != 0) {
        _exit(1);
    }
}

bool prepareDesktopBox() {
    if (desktopBox == nullptr) {
        void* page = mmap(nullptr, sizeof(DesktopBox), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) {
            return false;
        }
        desktopBox = new (page) DesktopBox;
        pthread_atfork(nullptr, nullptr, inBoxProcess);
    }
    desktopBox->child.store(0);
    desktopBox->signalled.store(0);
    return true;
}

const int32_t CAPTION_HEIGHT = 24;
const int32_t MARGIN = 16;
const int32_t LINE_GAP = 4;
const int32_t ICON_SIZE = 32;
const int32_t BUTTON_WIDTH = 84;
const int32_t BUTTON_HEIGHT = 26;
const char OK_TEXT[] = "OK";

// The game's Shift-JIS text as UTF-8, the working folder put in where the
// text names it, as the system names it (the player's own spelling).
std::string messageUtf8(const char* text) {
    std::string utf8;
    std::string part;
    for (const char* p = text; p != nullptr; ++p) {
        if (*p == '\0' || *p == PLATFORM_MESSAGE_FOLDER) {
            utf8 += textCp932ToUtf8(part.c_str());
            part.clear();
            if (*p == '\0') {
                break;
            }
            utf8 += platformWorkingFolder();
        } else if (*p != '\r') {
            part += *p;
        }
    }
    return utf8;
}

// UTF-8 text cut into lines at its breaks, and wherever a line is wider
// than `width`: after the last space or slash that fits, else before the
// first character that does not.
std::vector<std::string> wrapLines(const std::string& utf8, PlatformFont* font, int32_t width) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= utf8.size()) {
        size_t end = utf8.find('\n', from);
        if (end == std::string::npos) {
            end = utf8.size();
        }
        std::string rest = utf8.substr(from, end - from);
        while (width > 0 && textWidthUtf8(font, rest) > width) {
            size_t position = 0;
            size_t fits = 0;
            size_t breakAt = 0;
            while (position < rest.size()) {
                size_t next = position;
                const int32_t point = textNextCodePoint(rest, &next);
                if (textWidthUtf8(font, rest.substr(0, next)) > width) {
                    break;
                }
                if (point == ' ' || point == '/' || point == '\\') {
                    breakAt = next;
                }
                fits = position = next;
            }
            size_t cut = breakAt > 0 ? breakAt : std::max<size_t>(fits, 1);
            if (fits == 0) { // not even one character fits: one a line
                size_t one = 0;
                textNextCodePoint(rest, &one);
                cut = one;
            }
            std::string head = rest.substr(0, cut);
            while (!head.empty() && head.back() == ' ') {
                head.pop_back();
            }
            lines.push_back(head);
            rest.erase(0, cut);
            while (!rest.empty() && rest.front() == ' ') {
                rest.erase(0, 1);
            }
        }
        lines.push_back(rest);
        from = end + 1;
    }
    return lines;
}

class MessageBoxOverlay : public SdlOverlay {
public:
    MessageBoxOverlay(const char* text, const char* caption, bool warning)
        : caption_(caption != nullptr ? caption : ""), warning_(warning) {
        PlatformFont* font = sdlControlFont();
        cell_ = std::max<int32_t>(textFontCellHeight(font), 1);
        int32_t textLeft = MARGIN + (warning_ ? ICON_SIZE + MARGIN : 0);
        SDL_Rect view = sdlVisibleRect();
        lines_ = sdlMessageLines(text, font, view.w - textLeft - MARGIN);
        int32_t widest = platformTextWidth(font, caption_.data(), static_cast<int32_t>(caption_.size())) + 8;
        for (const std::string& line : lines_) {
            widest = std::max(widest, textWidthUtf8(font, line));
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
            canvasTextUtf8(canvas, font, line, textLeft_, y, SDL_COLOR_TEXT);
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
        std::string utf8Text = messageUtf8(text);
        std::string utf8Caption = textCp932ToUtf8(caption);
        const bool known = prepareDesktopBox();
        if (known) {
            desktopBox->open.store(1);
        }
        SDL_ShowSimpleMessageBox(warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION, utf8Caption.c_str(),
                                 utf8Text.c_str(), nullptr);
        if (known) {
            desktopBox->open.store(0);
            desktopBox->child.store(0);
        }
        return;
    }
    MessageBoxOverlay overlay(text, caption, warning);
    sdlRunModal(&overlay);
}

std::vector<std::string> sdlMessageLines(const char* text, PlatformFont* font, int32_t width) {
    return wrapLines(messageUtf8(text), font, width);
}

void sdlEndDesktopMessageBox() {
    if (desktopBox == nullptr || desktopBox->open.load() == 0) {
        return;
    }
    desktopBox->signalled.store(1);
    const int child = desktopBox->child.load();
    if (child > 0) {
        kill(static_cast<pid_t>(child), SIGTERM);
    }
}
