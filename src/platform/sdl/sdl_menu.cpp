// The menu bar, its drop-downs and the pop-up menu of the SDL backend, drawn
// inside the window in the game's Japanese font. Item texts are Shift-JIS
// with "&" before the accelerator letter: the bar shows them with the "&"
// taken out and the letter underlined ("メインメニュー(&M)" reads "メインメニュー(M)"
// with the M underlined). An open menu is
// a modal overlay; the chosen command is posted after it has closed.
#include "platform/common/text_raster.h"
#include "platform/sdl/sdl_menu_label.h"
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Pixel sizes on the canvas. Mouse hit-testing divides by ROW_HEIGHT and PANEL_BORDER just as
// drawing multiplies by them, so both follow a change made here.
const int32_t BAR_PADDING = 8;  // each side of a bar item's text
const int32_t BAR_FIRST_X = 2;
const int32_t ROW_HEIGHT = 22;
const int32_t CHECK_WIDTH = 22; // room on the left of a drop-down item for its mark
const int32_t ARROW_WIDTH = 26; // room on the right for a sub-menu's arrow
const int32_t PANEL_BORDER = 2;

// The length passed is in bytes, not characters; a Shift-JIS kanji or kana counts as two.
int32_t textWidth(const std::string& text) {
    return platformTextWidth(sdlControlFont(), text.data(), static_cast<int32_t>(text.size()));
}

// Centres one line of text in a row: a 16-pixel font cell in a 22-pixel row starts (22 - 16) / 2 =
// 3 pixels below the row's top.
int32_t textTop(int32_t rowTop, int32_t rowHeight) {
    int32_t cell = textFontCellHeight(sdlControlFont());
    return rowTop + (rowHeight - cell) / 2;
}

struct BarItem {
    std::string shown;
    SDL_Rect rect{0, 0, 0, 0};
    char accelerator = 0;
    int32_t underlined = -1; // the accelerator's byte in `shown`
};

// The menu that barItems was built from. It is kept only to be compared with the current one, so
// layOutBar can skip measuring the texts again.
const PlatformMenu* laidOutMenu = nullptr;
std::vector<BarItem> barItems;
// The bar item under the mouse, -1 when none. Drawing gives activeIndex precedence where both name
// the same item.
int32_t hoverIndex = -1;
int32_t activeIndex = -1; // the bar item of the open menu, -1 when none

void layOutBar() {
    const PlatformMenu* menu = sdlMenuBar();
    // The cache is keyed on the menu's address and item count alone. Texts changed in place are
    // not noticed until the cache is dropped, as sdlMenuReset does.
    if (menu == laidOutMenu && (menu == nullptr || barItems.size() == static_cast<size_t>(menu->count))) {
        return;
    }
    laidOutMenu = menu;
    barItems.clear();
    if (menu == nullptr || menu->items == nullptr) {
        return;
    }
    int32_t x = BAR_FIRST_X;
    for (int32_t i = 0; i < menu->count; ++i) {
        BarItem item;
        item.shown = shownText(menu->items[i].text);
        item.accelerator = acceleratorOf(menu->items[i].text);
        item.underlined = acceleratorOffset(menu->items[i].text);
        int32_t width = textWidth(item.shown) + 2 * BAR_PADDING;
        // Items touch each other with no gap: a text 40 wide makes an item 56 wide, so the first
        // spans x 2 to 57 and the next starts at 58. The height stops short of the separator line
        // on the strip's last row.
        item.rect = SDL_Rect{x, 1, width, SDL_BAR_HEIGHT - 3};
        x += width;
        barItems.push_back(item);
    }
}

// One open panel: a drop-down, a pop-up or a sub-menu. `items` points into the menu's own array
// and is not owned; `highlighted` is -1 while no row is lit; `rect` is in canvas coordinates.
struct Level {
    const PlatformMenuItem* items = nullptr;
    int32_t count = 0;
    int32_t highlighted = -1;
    SDL_Rect rect{0, 0, 0, 0};
};

// The right and bottom edges are exclusive, so a point on x + w lies outside.
bool inside(const SDL_Rect& r, int32_t x, int32_t y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// Keeps a panel inside the visible part of the canvas.
void fitPanel(SDL_Rect* rect) {
    // The right and bottom edges are corrected first and the left and top last, so a panel larger
    // than the view keeps its top left corner visible. In a view 640 wide from 0, a panel 200 wide
    // at x 500 moves to 440.
    SDL_Rect view = sdlVisibleRect();
    if (rect->x + rect->w > view.x + view.w) {
        rect->x = view.x + view.w - rect->w;
    }
    if (rect->x < view.x) {
        rect->x = view.x;
    }
    if (rect->y + rect->h > view.y + view.h) {
        rect->y = view.y + view.h - rect->h;
    }
    if (rect->y < view.y) {
        rect->y = view.y;
    }
}

// Sizes the panel for a parent's children but leaves its position at 0, 0 for the caller to set.
// With five rows and a widest text of 100 it is 22 + 100 + 26 + 4 = 152 wide and 5 * 22 + 4 = 114
// high.
Level makeLevel(const PlatformMenuItem* parent) {
    Level level;
    level.items = parent->children;
    // Without a child array the count is forced to 0, so no later loop reads through the null
    // pointer whatever childCount says.
    level.count = parent->children != nullptr ? parent->childCount : 0;
    int32_t widest = 0;
    for (int32_t i = 0; i < level.count; ++i) {
        widest = std::max(widest, textWidth(shownText(level.items[i].text)));
    }
    level.rect.w = CHECK_WIDTH + widest + ARROW_WIDTH + 2 * PANEL_BORDER;
    level.rect.h = level.count * ROW_HEIGHT + 2 * PANEL_BORDER;
    return level;
}

SDL_Rect rowRect(const Level& level, int32_t row) {
    return SDL_Rect{level.rect.x + PANEL_BORDER, level.rect.y + PANEL_BORDER + row * ROW_HEIGHT,
                    level.rect.w - 2 * PANEL_BORDER, ROW_HEIGHT};
}

class MenuSession : public SdlOverlay {
public:
    // A session on the bar (popup null) or a pop-up of `popup`'s items.
    MenuSession(const PlatformMenuItem* popup, const int32_t* checked, int32_t checkedCount)
        : popup_(popup), checked_(checked), checkedCount_(checkedCount) {}

    // Makes `index` the current bar item, closing any panels of the previous one. The bar must
    // have been laid out before, since the panel takes its x from barItems. Without dropDown only
    // the title is lit, and keys then go to barKey.
    void openBar(int32_t index, bool dropDown, bool fromKeyboard) {
        const PlatformMenu* menu = sdlMenuBar();
        if (menu == nullptr || index < 0 || index >= menu->count) {
            return;
        }
        barIndex_ = index;
        activeIndex = index;
        levels_.clear();
        dropped_ = dropDown;
        if (dropDown) {
            const PlatformMenuItem& item = menu->items[index];
            if (item.children == nullptr) {
                // A command right on the bar is chosen by opening it.
                choose(item.command);
                return;
            }
            Level level = makeLevel(&item);
            level.rect.x = barItems[static_cast<size_t>(index)].rect.x;
            level.rect.y = SDL_BAR_HEIGHT - 1;
            fitPanel(&level.rect);
            // A keyboard user needs a starting row, so the first one is lit; with the mouse
            // nothing is lit until the pointer reaches a row.
            level.highlighted = fromKeyboard && level.count > 0 ? 0 : -1;
            levels_.push_back(level);
        }
        dirty = true;
    }

    // Returns false when there is nothing to show, and the caller must then not run the session.
    bool openPopup(int32_t x, int32_t y) {
        if (popup_ == nullptr || popup_->children == nullptr || popup_->childCount <= 0) {
            return false;
        }
        Level level = makeLevel(popup_);
        SDL_Rect view = sdlVisibleRect();
        level.rect.x = x;
        level.rect.y = y;
        // Like a desktop pop-up: flip to the other side of the point if it does not fit.
        if (x + level.rect.w > view.x + view.w) {
            level.rect.x = x - level.rect.w;
        }
        if (y + level.rect.h > view.y + view.h) {
            level.rect.y = y - level.rect.h;
        }
        // A panel flipped near the left or top edge can stick out on that side, so it is still
        // pushed back into view.
        fitPanel(&level.rect);
        levels_.push_back(level);
        return true;
    }

    // 0 stands for no choice, which is why the callers post a command only when this is not 0.
    int32_t chosen() const { return chosen_; }

    void draw(SdlCanvas& canvas) override {
        // Parents are drawn before their children, so a sub-menu lies on top where the two
        // overlap.
        for (const Level& level : levels_) {
            drawLevel(canvas, level);
        }
    }

    // Keys act on the innermost open panel only. Either Alt key closes the whole menu from any
    // depth, so it is tested before everything else.
    void key(SDL_Keycode key) override {
        dirty = true;
        if (key == SDLK_LALT || key == SDLK_RALT) {
            finish();
            return;
        }
        if (popup_ == nullptr && !dropped_) {
            barKey(key);
            return;
        }
        // Guards the back() below, which is undefined on an empty vector.
        if (levels_.empty()) {
            finish();
            return;
        }
        Level& top = levels_.back();
        switch (key) {
        case SDLK_ESCAPE:
            // Escape goes back one step at a time: a sub-menu closes to its parent, a drop-down to
            // the lit bar title, and a pop-up's first panel ends the session.
            if (levels_.size() > 1) {
                levels_.pop_back();
            } else if (popup_ == nullptr) {
                levels_.clear();
                dropped_ = false; // back to the bar, as on a desktop
            } else {
                finish();
            }
            break;
        case SDLK_UP:
            if (top.count > 0) {
                // Wraps round, and -1 (nothing lit) counts as being above the first row: Up from
                // -1 or 0 goes to the last row, Down from -1 or the last row goes to row 0.
                top.highlighted = top.highlighted <= 0 ? top.count - 1 : top.highlighted - 1;
            }
            break;
        case SDLK_DOWN:
            if (top.count > 0) {
                top.highlighted = top.highlighted < 0 || top.highlighted >= top.count - 1 ? 0 : top.highlighted + 1;
            }
            break;
        case SDLK_RIGHT:
            // Right opens the lit row's sub-menu if it has one; otherwise it moves on to the next
            // title of the bar. In a pop-up there is no bar, so nothing happens.
            if (top.highlighted >= 0 && top.items[top.highlighted].children != nullptr) {
                openChild(levels_.size() - 1, true);
            } else if (popup_ == nullptr) {
                moveBar(1);
            }
            break;
        case SDLK_LEFT:
            if (levels_.size() > 1) {
                levels_.pop_back();
            } else if (popup_ == nullptr) {
                moveBar(-1);
            }
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            if (top.highlighted >= 0) {
                activate(levels_.size() - 1, top.highlighted, true);
            }
            break;
        default:
            if (char letter = letterOf(key)) {
                for (int32_t i = 0; i < top.count; ++i) {
                    if (acceleratorOf(top.items[i].text) == letter) {
                        top.highlighted = i;
                        activate(levels_.size() - 1, i, true);
                        // The loop has to stop here: activate may add a level, which can move
                        // levels_ in memory and leave `top` dangling. The first of several rows
                        // sharing a letter therefore wins.
                        break;
                    }
                }
            }
            break;
        }
    }

    void mouseMove(int32_t x, int32_t y) override {
        if (popup_ == nullptr && y < SDL_BAR_HEIGHT) {
            int32_t index = sdlMenuBarItemAt(x, y);
            // Sliding along the bar switches drop-downs only once one is open; a title that is
            // merely lit does not drop on hover.
            if (index >= 0 && index != barIndex_ && dropped_) {
                openBar(index, true, false);
            }
            return;
        }
        // Searched from the innermost panel outwards, because a sub-menu overlaps its parent by a
        // few pixels and lies on top there.
        for (size_t i = levels_.size(); i-- > 0;) {
            Level& level = levels_[i];
            if (!inside(level.rect, x, y)) {
                continue;
            }
            int32_t row = (y - level.rect.y - PANEL_BORDER) / ROW_HEIGHT;
            // Staying on the lit row changes nothing, so a sub-menu already open from it stays
            // open when the pointer comes back. The row comes from integer division: with the
            // panel at y 27, y 75 gives (75 - 27 - 2) / 22 = row 2. The bottom border gives
            // `count` and is rejected here.
            if (row < 0 || row >= level.count || row == level.highlighted) {
                return;
            }
            level.highlighted = row;
            // Closes the panels deeper than this one, which belonged to the row lit before.
            // Shrinking does not move the elements, so `level` stays valid.
            levels_.resize(i + 1);
            if (level.items[row].children != nullptr) {
                openChild(i, false);
            }
            dirty = true;
            return;
        }
    }

    // A press works the bar and closes the menu; a row is chosen on release. So a title can be
    // pressed, the pointer dragged down and the button let go on a row, or the two done as
    // separate clicks.
    void mouseButton(int32_t x, int32_t y, uint8_t button, bool down) override {
        bool onBar = popup_ == nullptr && x >= 0 && y >= 0 && y < SDL_BAR_HEIGHT;
        int32_t level = -1;
        for (size_t i = levels_.size(); i-- > 0;) {
            if (inside(levels_[i].rect, x, y)) {
                level = static_cast<int32_t>(i);
                break;
            }
        }
        if (down) {
            if (onBar) {
                int32_t index = sdlMenuBarItemAt(x, y);
                // Pressing the title whose drop-down is open closes it, as does pressing an empty
                // part of the bar.
                if (index < 0 || (index == barIndex_ && dropped_)) {
                    finish();
                } else {
                    openBar(index, true, false);
                }
            } else if (level < 0) {
                finish(); // a press anywhere else closes the menu and is used up
            }
            return;
        }
        // Any button can press, but only a left release chooses. A release outside the panels is
        // ignored, so the drop-down opened by a click on a title stays open.
        if (button != SDL_BUTTON_LEFT || level < 0) {
            return;
        }
        Level& at = levels_[static_cast<size_t>(level)];
        int32_t row = (y - at.rect.y - PANEL_BORDER) / ROW_HEIGHT;
        if (row >= 0 && row < at.count) {
            // The row must be lit before activate, because openChild takes the sub-menu from the
            // highlighted row.
            at.highlighted = row;
            activate(static_cast<size_t>(level), row, false);
        }
    }

    void cancel() override {
        // Clears any choice so that the caller posts nothing.
        chosen_ = 0;
        finish();
    }

    void focusLost() override { cancel(); }

private:
    // Turns a letter or digit key into the character accelerators are compared with, letters in
    // lower case. Other keys give 0, which the callers take as no letter.
    static char letterOf(SDL_Keycode key) {
        if (key >= SDLK_a && key <= SDLK_z) {
            return static_cast<char>('a' + (key - SDLK_a));
        }
        if (key >= SDLK_0 && key <= SDLK_9) {
            return static_cast<char>('0' + (key - SDLK_0));
        }
        return 0;
    }

    // Only marks the session as ended and unlights the bar title; the panels stay in levels_ until
    // the session is destroyed.
    void finish() {
        done = true;
        activeIndex = -1;
        dirty = true;
    }

    void choose(int32_t command) {
        chosen_ = command;
        finish();
    }

    // A pop-up takes its check marks from the list its caller passed, where null means none are
    // checked; the bar asks the platform's own record for each command.
    bool isChecked(int32_t command) const {
        if (popup_ != nullptr) {
            return checked_ != nullptr && std::find(checked_, checked_ + checkedCount_, command) != checked_ + checkedCount_;
        }
        return platformMenuItemChecked(command) == 1;
    }

    void activate(size_t levelIndex, int32_t row, bool fromKeyboard) {
        // This reference points into the menu's array, not into levels_, so it survives the
        // resizing below.
        const PlatformMenuItem& item = levels_[levelIndex].items[row];
        if (item.children != nullptr) {
            levels_.resize(levelIndex + 1);
            openChild(levelIndex, fromKeyboard);
        } else {
            choose(item.command);
        }
        dirty = true;
    }

    // Replaces whatever is open below levelIndex with the sub-menu of that level's lit row, which
    // must not be -1.
    void openChild(size_t levelIndex, bool fromKeyboard) {
        levels_.resize(levelIndex + 1);
        const Level& parent = levels_[levelIndex];
        const PlatformMenuItem& item = parent.items[parent.highlighted];
        Level child = makeLevel(&item);
        SDL_Rect row = rowRect(parent, parent.highlighted);
        SDL_Rect view = sdlVisibleRect();
        // The child overlaps its parent by 3 pixels on either side. With a parent at x 400, 152
        // wide, a child 120 wide would start at 549 and end at 669; in a view ending at 640 it
        // goes to 400 - 120 + 3 = 283 instead.
        child.rect.x = parent.rect.x + parent.rect.w - 3;
        if (child.rect.x + child.rect.w > view.x + view.w) {
            child.rect.x = parent.rect.x - child.rect.w + 3;
        }
        // Taking off the border lines the child's first row up with the parent's row.
        child.rect.y = row.y - PANEL_BORDER;
        fitPanel(&child.rect);
        child.highlighted = fromKeyboard && child.count > 0 ? 0 : -1;
        // push_back may move the levels, so `parent` must not be used after this.
        levels_.push_back(child);
    }

    void moveBar(int32_t step) {
        int32_t count = static_cast<int32_t>(barItems.size());
        if (count == 0) {
            return;
        }
        // Adding count keeps the remainder from going negative: with five items, a step of -1 from
        // item 0 gives (0 - 1 + 5) % 5 = 4. Passing dropped_ on keeps a dropped menu dropped and a
        // bare bar bare.
        openBar((barIndex_ + step + count) % count, dropped_, true);
    }

    // The bar is active but nothing is dropped down.
    void barKey(SDL_Keycode key) {
        switch (key) {
        case SDLK_ESCAPE:
        case SDLK_F10:
            finish();
            break;
        case SDLK_LEFT:
            moveBar(-1);
            break;
        case SDLK_RIGHT:
            moveBar(1);
            break;
        case SDLK_UP:
        case SDLK_DOWN:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            // Drops the current title's menu with its first row lit, or chooses at once if the
            // title is itself a command.
            openBar(barIndex_, true, true);
            break;
        default:
            if (char letter = letterOf(key)) {
                int32_t index = sdlMenuBarAccelerator(letter);
                if (index >= 0) {
                    openBar(index, true, true);
                }
            }
            break;
        }
    }

    void drawLevel(SdlCanvas& canvas, const Level& level) const {
        const SDL_Rect& r = level.rect;
        // The shadow goes down first, 3 pixels right and down, so that the panel covers all of it
        // but the right and bottom edges.
        canvasFill(canvas, r.x + 3, r.y + 3, r.w, r.h, SDL_COLOR_SHADOW);
        canvasFill(canvas, r.x, r.y, r.w, r.h, SDL_COLOR_PANEL);
        canvasFrame(canvas, r.x, r.y, r.w, r.h, SDL_COLOR_BORDER);
        for (int32_t i = 0; i < level.count; ++i) {
            const PlatformMenuItem& item = level.items[i];
            SDL_Rect row = rowRect(level, i);
            bool lit = i == level.highlighted;
            uint32_t ink = lit ? SDL_COLOR_HIGHLIGHT_TEXT : SDL_COLOR_TEXT;
            if (lit) {
                canvasFill(canvas, row.x, row.y, row.w, row.h, SDL_COLOR_HIGHLIGHT);
            }
            // Only commands can carry a mark; a row that opens a sub-menu is not looked up.
            if (item.children == nullptr && isChecked(item.command)) {
                canvasCheckMark(canvas, row.x + 5, row.y + (ROW_HEIGHT - 12) / 2, 12, ink);
            }
            drawLabel(canvas, shownText(item.text), acceleratorOffset(item.text), row.x + CHECK_WIDTH,
                      textTop(row.y, ROW_HEIGHT), ink);
            if (item.children != nullptr) {
                canvasArrowRight(canvas, row.x + row.w - 14, row.y + (ROW_HEIGHT - 9) / 2, 9, ink);
            }
        }
    }

    // Null for a session on the bar; the methods test this to tell the two kinds apart. This
    // pointer and checked_ are borrowed and must outlive the session.
    const PlatformMenuItem* popup_;
    const int32_t* checked_;
    int32_t checkedCount_;
    int32_t barIndex_ = 0;
    bool dropped_ = false;
    std::vector<Level> levels_;
    int32_t chosen_ = 0;
};

} // namespace

// Forgets the cached layout as well as the lit items. Without this, a new menu at the old address
// with the same number of items would be shown with the old texts.
void sdlMenuReset() {
    laidOutMenu = nullptr;
    barItems.clear();
    hoverIndex = -1;
    activeIndex = -1;
}

void sdlMenuBarDraw(SdlCanvas& canvas) {
    // The strip and its bottom line are painted even when no menu is shown.
    canvasFill(canvas, 0, 0, SDL_CANVAS_WIDTH, SDL_BAR_HEIGHT, SDL_COLOR_FACE);
    canvasFill(canvas, 0, SDL_BAR_HEIGHT - 1, SDL_CANVAS_WIDTH, 1, 0xFFD0D0D0u);
    if (!sdlMenuBarShown()) {
        return;
    }
    layOutBar();
    for (size_t i = 0; i < barItems.size(); ++i) {
        const BarItem& item = barItems[i];
        int32_t index = static_cast<int32_t>(i);
        uint32_t ink = SDL_COLOR_TEXT;
        if (index == activeIndex) {
            canvasFill(canvas, item.rect.x, item.rect.y, item.rect.w, item.rect.h, SDL_COLOR_HIGHLIGHT);
            ink = SDL_COLOR_HIGHLIGHT_TEXT;
        } else if (index == hoverIndex) {
            canvasFill(canvas, item.rect.x, item.rect.y, item.rect.w, item.rect.h, 0xFFCCE4F7u);
            canvasFrame(canvas, item.rect.x, item.rect.y, item.rect.w, item.rect.h, 0xFF99C9EFu);
        }
        drawLabel(canvas, item.shown, item.underlined, item.rect.x + BAR_PADDING, textTop(0, SDL_BAR_HEIGHT - 1), ink);
    }
}

// Returns true only when the lit item changed, so the caller can tell whether a redraw is needed.
// A point off the bar, such as -1, -1, clears the hover.
bool sdlMenuBarHover(int32_t x, int32_t y) {
    int32_t index = sdlMenuBarShown() ? sdlMenuBarItemAt(x, y) : -1;
    if (index == hoverIndex) {
        return false;
    }
    hoverIndex = index;
    return true;
}

int32_t sdlMenuBarItemAt(int32_t x, int32_t y) {
    if (!sdlMenuBarShown() || y < 0 || y >= SDL_BAR_HEIGHT) {
        return -1;
    }
    layOutBar();
    // Only x is compared, so the thin margins above and below an item's rectangle count as part of
    // it.
    for (size_t i = 0; i < barItems.size(); ++i) {
        const SDL_Rect& r = barItems[i].rect;
        if (x >= r.x && x < r.x + r.w) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t sdlMenuBarAccelerator(char letter) {
    if (!sdlMenuBarShown()) {
        return -1;
    }
    layOutBar();
    for (size_t i = 0; i < barItems.size(); ++i) {
        if (barItems[i].accelerator == letter) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// A negative index activates the bar with its first title lit and nothing dropped down; any other
// index opens that item at once.
void sdlMenuBarRun(int32_t index, bool fromKeyboard) {
    if (!sdlMenuBarShown() || !sdlWindowAvailable()) {
        return;
    }
    // openBar and moveBar read barItems, so the layout must be current before the session starts.
    layOutBar();
    if (barItems.empty()) {
        return;
    }
    MenuSession session(nullptr, nullptr, 0);
    if (index < 0) {
        session.openBar(0, false, true);
    } else {
        session.openBar(index, true, fromKeyboard);
    }
    hoverIndex = -1;
    // Opening a title that is itself a command has already ended the session, and there is nothing
    // left to run.
    if (!session.done) {
        sdlRunModal(&session);
    }
    activeIndex = -1;
    if (session.chosen() != 0) {
        sdlPostCommand(session.chosen());
    }
}

// `menu` is the parent whose children are shown; its own text is not drawn. The call returns once
// the pop-up has closed, so `checked` is read only during it.
void platformTrackPopupMenu(const PlatformMenuItem* menu, const int32_t* checked, int32_t checkedCount, int32_t x,
                            int32_t y) {
    if (menu == nullptr || !sdlWindowAvailable()) {
        return;
    }
    MenuSession session(menu, checked, checkedCount);
    SDL_Rect view = sdlVisibleRect();
    // Game coordinates to the canvas: the game area starts below the bar strip.
    if (!session.openPopup(x + view.x, y + SDL_BAR_HEIGHT)) {
        return;
    }
    sdlRunModal(&session);
    if (session.chosen() != 0) {
        sdlPostCommand(session.chosen());
    }
}
