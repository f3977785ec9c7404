// The browser backend: time, start and end, the window on the page (its
// canvas, title and menu bar), events in the shared order, timers, the
// pop-up, message boxes and full screen. The page's script (site/tavine-page.js)
// does what only a page can: it reads the keys, draws the menus and
// dialogs, scales the canvas and asks for full screen; everything that waits
// for it (a menu, a message box, the full-screen answer) is a modal loop
// here that sleeps through Asyncify, so the game above platform.h runs as on
// the desktops: one tick after every event and a tick and a 1 ms sleep when
// none waits.
#include "platform/common/event_queue.h"
#include "platform/common/text_codec.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// ---------------------------------------------------------------- the page's side

// clang-format off
EM_JS(double, web_now, (), { return performance.now(); });
EM_JS(double, web_calendar, (), { return Date.now() / 1000; });
// Takes one event off the page and writes it as nine 32-bit fields, in the order fetchFromPage
// reads them. The address counts bytes while HEAP32 counts words, hence the shift: address 4096 is
// index 1024. A field the page leaves out becomes 0 through "| 0". With no event, the buffer stays
// untouched and the result is 0.
EM_JS(int, web_next_event, (int32_t* out), {
    const e = TavinePage.nextEvent();
    if (!e) return 0;
    HEAP32[(out >> 2) + 0] = e.type | 0;
    HEAP32[(out >> 2) + 1] = e.key | 0;
    HEAP32[(out >> 2) + 2] = e.character | 0;
    HEAP32[(out >> 2) + 3] = e.command | 0;
    HEAP32[(out >> 2) + 4] = e.x | 0;
    HEAP32[(out >> 2) + 5] = e.y | 0;
    HEAP32[(out >> 2) + 6] = e.action | 0;
    HEAP32[(out >> 2) + 7] = e.argument | 0;
    HEAP32[(out >> 2) + 8] = e.flag ? 1 : 0;
    return 1;
});
EM_JS(void, web_set_title, (const char* title), { TavinePage.setTitle(UTF8ToString(title)); });
EM_JS(void, web_set_menu, (const char* json), { TavinePage.setMenuBar(json ? JSON.parse(UTF8ToString(json)) : null); });
EM_JS(void, web_menu_bar_visible, (int visible), { TavinePage.showMenuBar(!!visible); });
EM_JS(void, web_check, (int32_t command, int checked), { TavinePage.checkItem(command, !!checked); });
EM_JS(void, web_open_menu, (int32_t index, int fromKeyboard), { TavinePage.openMenuBar(index, !!fromKeyboard); });
EM_JS(void, web_popup, (const char* json, int32_t x, int32_t y), { TavinePage.openPopup(JSON.parse(UTF8ToString(json)), x, y); });
// Only opens the box; the waiting is done by runModal, which the caller must run afterwards.
EM_JS(void, web_message_box, (const char* text, const char* caption, int32_t flags), {
    TavinePage.messageBox(UTF8ToString(text), UTF8ToString(caption), flags);
});
EM_JS(int, web_modal_open, (), { return TavinePage.modalOpen() ? 1 : 0; });
EM_JS(int32_t, web_modal_result, (), { return TavinePage.modalResult() | 0; });
EM_JS(void, web_full_screen, (int on), { TavinePage.fullScreen(!!on); });
// Negative while the browser has not answered yet, 1 when full screen was granted;
// platformEnterFullScreen polls it.
EM_JS(int, web_full_screen_answer, (), { return TavinePage.fullScreenAnswer(); });
EM_JS(int, web_full_screen_shown, (), { return TavinePage.fullScreenShown() ? 1 : 0; });
EM_JS(void, web_show_window, (), { TavinePage.showWindow(); });
EM_JS(void, web_close_window, (), { TavinePage.closeWindow(); });
// Gives the page the whole heap and the picture's address in it. Rows from top up to, but not
// including, bottom have changed.
EM_JS(void, web_present, (const uint8_t* rgba, int32_t width, int32_t height, int32_t top, int32_t bottom), {
    TavinePage.present(HEAPU8, rgba, width, height, top, bottom);
});
// clang-format on

// ---------------------------------------------------------------- state

namespace {

// The menu is kept as a pointer and read again later for accelerators and rebuilt bars, so the
// caller's menu data must outlive its use here. Detaching clears only menuBarAttached and keeps
// the pointer, which lets the same bar be attached again. The check marks are kept by command
// number, apart from the menu data.
struct Window {
    bool exists = false;
    PlatformWindowProc proc = nullptr;
    const PlatformMenu* menuBar = nullptr;
    bool menuBarAttached = false;
    bool fullScreen = false;
    std::map<int32_t, bool> checks;
};

Window window;
std::string lastError;
// The picture as the canvas shows it (RGBA, top-down), to send changed rows only.
std::vector<uint8_t> shown;
// Scratch space for one converted row, kept between frames so that it need not be allocated each
// time.
std::vector<uint8_t> row;
int32_t shownWidth = 0;
int32_t shownHeight = 0;

void appendJsonString(std::string* out, const std::string& text) {
    out->push_back('"');
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            static const char HEX[] = "0123456789abcdef";
            out->append("\\u00");
            out->push_back(HEX[c >> 4]);
            out->push_back(HEX[c & 15]);
        } else {
            out->push_back(static_cast<char>(c));
        }
    }
    out->push_back('"');
}

// Writes an array of items and calls itself for submenus. The top level has depth 0 and children
// are followed up to depth 8, so nine levels at most are written and a menu that contains itself
// still ends. A null item list gives "[]".
void appendItems(std::string* out, const PlatformMenuItem* items, int32_t count, int depth) {
    out->push_back('[');
    for (int32_t i = 0; items != nullptr && i < count; ++i) {
        const PlatformMenuItem& item = items[i];
        if (i > 0) {
            out->push_back(',');
        }
        out->append("{\"text\":");
        appendJsonString(out, textCp932ToUtf8(item.text != nullptr ? item.text : ""));
        out->append(",\"command\":" + std::to_string(item.command));
        if (item.children != nullptr && depth < 8) {
            out->append(",\"children\":");
            appendItems(out, item.children, item.childCount, depth + 1);
        }
        out->push_back('}');
    }
    out->push_back(']');
}

void sendMenuBar() {
    if (window.menuBar == nullptr) {
        web_set_menu(nullptr);
    } else {
        std::string json;
        appendItems(&json, window.menuBar->items, window.menuBar->count, 0);
        web_set_menu(json.c_str());
    }
    // The marks follow the bar, because they are stored here by command and a rebuilt bar has to
    // be given them again.
    for (const auto& [command, checked] : window.checks) {
        web_check(command, checked ? 1 : 0);
    }
    web_menu_bar_visible(web_backend::menuBarShown() ? 1 : 0);
}

// The bar's item with this accelerator letter ("&X" in its text), or -1.
int32_t barAccelerator(char letter) {
    if (window.menuBar == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < window.menuBar->count; ++i) {
        const char* text = window.menuBar->items[i].text;
        const char* amp = text != nullptr ? std::strchr(text, '&') : nullptr;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "&File" matches 'f'
        // (0x46 becomes 0x66). The letter passed in must be small already. Only the first '&' of a
        // text is looked at.
        if (amp != nullptr && amp[1] != '\0' && (amp[1] | 0x20) == letter) {
            return i;
        }
    }
    return -1;
}

// What a desktop does with an event the procedure left to it.
void defaultProcessing(const EventQueueEntry& entry) {
    const PlatformEvent& event = entry.event;
    switch (event.type) {
    case PLATFORM_EVENT_CLOSE:
        // A procedure that wants to keep its window open has to return nonzero for the close
        // event; with 0 the window goes.
        platformDestroyWindow();
        break;
    case PLATFORM_EVENT_SYSTEM_KEY_DOWN:
        if (event.key >= PLATFORM_KEY_LETTER_A && event.key < PLATFORM_KEY_LETTER_A + 26 && web_backend::menuBarShown()) {
            const int32_t index = barAccelerator(static_cast<char>('a' + (event.key - PLATFORM_KEY_LETTER_A)));
            // A letter that no item of the bar carries does nothing; the bar opens only on a
            // match.
            if (index >= 0) {
                web_backend::openMenuBar(index, true);
            }
        } else if (event.key == PLATFORM_KEY_F10 && web_backend::menuBarShown()) {
            web_backend::openMenuBar(-1, true);
        }
        break;
    case PLATFORM_EVENT_SYSTEM_KEY_UP:
        // The page marks an Alt pressed and released alone.
        if (event.key == PLATFORM_KEY_ALT && entry.flag && web_backend::menuBarShown()) {
            web_backend::openMenuBar(-1, true);
        }
        break;
    case PLATFORM_EVENT_KEY_DOWN:
        if (event.key == PLATFORM_KEY_F10 && web_backend::menuBarShown()) {
            web_backend::openMenuBar(-1, true);
        }
        break;
    default:
        break;
    }
}

void deliverAltEnter() {
    // The player left full screen with the browser's own key: to the game
    // this is the Alt+Enter that leaves it, so its menus and marks follow.
    PlatformEvent event;
    // One event object is reused for Alt down, Return down and Alt up. The results are ignored and
    // the events bypass handleEntry, so this Alt release cannot open the menu bar through
    // defaultProcessing.
    event.type = PLATFORM_EVENT_SYSTEM_KEY_DOWN;
    event.key = PLATFORM_KEY_ALT;
    web_backend::deliver(event);
    event.key = PLATFORM_KEY_RETURN;
    web_backend::deliver(event);
    event.type = PLATFORM_EVENT_SYSTEM_KEY_UP;
    event.key = PLATFORM_KEY_ALT;
    web_backend::deliver(event);
}

void handleEntry(const EventQueueEntry& entry) {
    switch (entry.action) {
    case web_backend::WEB_ACTION_OPEN_MENU:
        // The bar may have been hidden or detached while the request waited in the queue, so this
        // is tested again here.
        if (web_backend::menuBarShown()) {
            web_backend::openMenuBar(entry.argument, entry.flag);
        }
        return;
    case web_backend::WEB_ACTION_FULL_SCREEN_LEFT:
        // Both sides must agree before anything is done: the notice is out of date if the game has
        // already left full screen, or if the page is showing it again.
        if (window.fullScreen && web_full_screen_shown() == 0) {
            deliverAltEnter();
            // The game may keep its full-screen state; the page has left it.
            window.fullScreen = false;
            web_menu_bar_visible(web_backend::menuBarShown() ? 1 : 0);
        }
        return;
    default:
        break;
    }
    // A result of 0 means the procedure left the event alone. Without a window deliver gives 1, so
    // no default action runs then.
    if (web_backend::deliver(entry.event) == 0) {
        defaultProcessing(entry);
    }
}

void deliverPaint() {
    // The queue is told before the procedure runs, so a platformInvalidate made during painting
    // comes after this mark and is not covered by it.
    eventQueuePaintDelivered();
    PlatformEvent paint;
    paint.type = PLATFORM_EVENT_PAINT;
    web_backend::deliver(paint);
}

void deliverTimer(int32_t id) {
    PlatformEvent timer;
    timer.type = PLATFORM_EVENT_TIMER;
    timer.timerId = id;
    web_backend::deliver(timer);
}

} // namespace

namespace web_backend {

int deliver(const PlatformEvent& event) {
    if (!window.exists || window.proc == nullptr) {
        return 1;
    }
    return window.proc(event);
}

void fetchFromPage() {
    int32_t fields[9];
    while (web_next_event(fields) == 1) {
        EventQueueEntry entry;
        entry.event.type = static_cast<PlatformEventType>(fields[0]);
        entry.event.key = fields[1];
        entry.event.character = fields[2];
        entry.event.command = fields[3];
        entry.event.x = fields[4];
        entry.event.y = fields[5];
        entry.action = fields[6];
        entry.argument = fields[7];
        entry.flag = fields[8] != 0;
        // Events are taken from the page even without a window but dropped, so old input does not
        // pile up there for the next window.
        if (window.exists) {
            eventQueuePush(entry);
        }
    }
}

void runModal() {
    do {
        // Only paint and timers reach the procedure while the page is modal.
        int32_t id = 0;
        EventQueueNext next;
        // Everything due is delivered before the next sleep. The clock is read anew on each turn,
        // since the procedure may have taken time.
        while ((next = eventQueueTakeModal(platformMilliseconds(), &id)) != EVENT_QUEUE_NONE) {
            if (next == EVENT_QUEUE_PAINT) {
                deliverPaint();
            } else if (next == EVENT_QUEUE_TIMER) {
                deliverTimer(id);
            }
        }
        // The sleep is what lets the page run and the player answer. It lasts at least 1 ms even
        // when a timer is already due.
        emscripten_sleep(std::max<uint32_t>(1, eventQueueUntilNextTimer(platformMilliseconds(), 16)));
    } while (web_modal_open() == 1);
    const int32_t command = web_modal_result();
    // A positive result is a chosen command. It is queued, not delivered here, so the procedure
    // gets it from a later platformDispatchEvent, after the code that opened the menu has
    // returned. Zero or less queues nothing.
    if (command > 0) {
        PlatformEvent chosen;
        chosen.type = PLATFORM_EVENT_COMMAND;
        chosen.command = command;
        eventQueuePushEvent(chosen);
    }
}

// Full screen hides the bar without detaching it, so it comes back by itself once fullScreen is
// false again.
bool menuBarShown() { return window.exists && window.menuBar != nullptr && window.menuBarAttached && !window.fullScreen; }

void openMenuBar(int32_t index, bool fromKeyboard) {
    web_open_menu(index, fromKeyboard ? 1 : 0);
    runModal();
}

bool fullScreenOn() { return window.fullScreen; }

} // namespace web_backend

using namespace web_backend;

// ---------------------------------------------------------------- time

uint32_t platformMilliseconds() { return static_cast<uint32_t>(static_cast<uint64_t>(web_now())); }

// Gives the browser its turn while waiting; a busy loop would hold up the page, its input and its
// drawing.
void platformSleep(uint32_t milliseconds) { emscripten_sleep(milliseconds); }

int64_t platformCalendarSeconds() { return static_cast<int64_t>(web_calendar()); }

// ---------------------------------------------------------------- start and end

int platformInit() {
    lastError.clear();
    eventQueueReset();
    return 1;
}

// The pointer leads into lastError and holds only until that string is next changed; it is empty
// when nothing has failed since platformInit.
const char* platformLastError() { return lastError.c_str(); }

void platformShutdown() { web_close_window(); }

int platformRaiseRunningGame() { return 0; }

// ---------------------------------------------------------------- window

int platformCreateWindow(const PlatformWindowDesc& desc) {
    if (window.exists) {
        lastError = "the game window exists already";
        return 0;
    }
    // Starts from a fresh state: check marks set before this call are forgotten, and so is any
    // earlier menu bar.
    window = Window{};
    // Must be set before sendMenuBar and the CREATE event: without it menuBarShown is false and
    // deliver drops the event.
    window.exists = true;
    window.proc = desc.proc;
    window.menuBar = desc.menuBar;
    window.menuBarAttached = desc.menuBar != nullptr;
    web_set_title(textCp932ToUtf8(desc.title != nullptr ? desc.title : "").c_str());
    sendMenuBar();
    PlatformEvent create;
    create.type = PLATFORM_EVENT_CREATE;
    deliver(create);
    return 1;
}

void platformShowWindow() {
    if (!window.exists) {
        return;
    }
    web_show_window();
    // The first paint is delivered at once, without waiting for the event loop to reach a queued
    // one.
    deliverPaint();
}

void platformDestroyWindow() {
    if (!window.exists) {
        return;
    }
    PlatformEvent destroy;
    destroy.type = PLATFORM_EVENT_DESTROY;
    // The procedure hears of the end while exists and proc are still set; after they are cleared,
    // deliver would drop the event.
    deliver(destroy);
    if (window.fullScreen) {
        web_full_screen(0);
    }
    window.exists = false;
    window.proc = nullptr;
    web_close_window();
}

void platformPostQuit(int32_t exitCode) { eventQueuePostQuit(exitCode); }

void platformInvalidate() {
    if (window.exists) {
        // Only asks for a paint, which comes later through the event loop or a modal loop;
        // platformRepaintNow calls the procedure before it returns.
        eventQueueRequestPaint();
    }
}

void platformRepaintNow() {
    if (window.exists) {
        deliverPaint();
    }
}

void platformPresent(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes) {
    // Unusable pictures are ignored. The size limit is tested before width * 3 is worked out,
    // which keeps that product small.
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 4096 || height > 4096 || strideBytes < width * 3) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    bool whole = false;
    // After a change of size every row counts as changed, so the page receives the full picture in
    // its new dimensions.
    if (width != shownWidth || height != shownHeight) {
        shown.assign(rowBytes * static_cast<size_t>(height), 0);
        shownWidth = width;
        shownHeight = height;
        whole = true;
    }
    row.resize(rowBytes);
    int32_t top = -1;
    int32_t bottom = -1;
    for (int32_t y = 0; y < height; ++y) {
        // Stored rows are bottom-up, blue, green, red.
        const uint8_t* source = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(strideBytes);
        for (int32_t x = 0; x < width; ++x) {
            row[x * 4 + 0] = source[x * 3 + 2];
            row[x * 4 + 1] = source[x * 3 + 1];
            row[x * 4 + 2] = source[x * 3 + 0];
            row[x * 4 + 3] = 255;
        }
        uint8_t* target = shown.data() + static_cast<size_t>(y) * rowBytes;
        // Changed rows are gathered into one band. If only rows 10 and 200 differ, top is 10 and
        // bottom 201, and the unchanged rows between them are sent too. If none differs, the page
        // is not called at all.
        if (whole || std::memcmp(target, row.data(), rowBytes) != 0) {
            std::memcpy(target, row.data(), rowBytes);
            if (top < 0) {
                top = y;
            }
            bottom = y + 1;
        }
    }
    if (top >= 0) {
        web_present(shown.data(), width, height, top, bottom);
    }
}

// ---------------------------------------------------------------- events

int platformEventWaiting() {
    // The page's events are fetched first so that input which has just arrived counts as waiting.
    fetchFromPage();
    return eventQueueWaiting(platformMilliseconds()) ? 1 : 0;
}

int platformDispatchEvent(int32_t* exitCode) {
    fetchFromPage();
    EventQueueEntry entry;
    int32_t id = 0;
    // Handles one thing per call: -1 means quit, with the code in exitCode, 1 that something was
    // taken, 0 that nothing was due. An entry that opens a menu keeps this call from returning
    // until the menu closes.
    switch (eventQueueTake(platformMilliseconds(), &entry, &id, exitCode)) {
    case EVENT_QUEUE_QUIT:
        return -1;
    case EVENT_QUEUE_ENTRY:
        handleEntry(entry);
        return 1;
    case EVENT_QUEUE_PAINT:
        if (window.exists) {
            deliverPaint();
        }
        return 1;
    case EVENT_QUEUE_TIMER:
        deliverTimer(id);
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- timers

void platformSetTimer(int32_t id, uint32_t periodMilliseconds) {
    eventQueueSetTimer(id, periodMilliseconds, platformMilliseconds());
}

void platformKillTimer(int32_t id) { eventQueueKillTimer(id); }

// ---------------------------------------------------------------- menus

void platformSetMenuBar(const PlatformMenu* menu) {
    window.menuBar = menu;
    // Setting a bar also attaches it, even after platformDetachMenuBar. Before the window exists
    // only the state is stored.
    window.menuBarAttached = menu != nullptr;
    if (window.exists) {
        sendMenuBar();
    }
}

void platformCheckMenuItem(int32_t command, int checked) {
    // Remembered here as well as on the page, so platformMenuItemChecked can answer without asking
    // the page. A command never set counts as unchecked.
    window.checks[command] = checked != 0;
    web_check(command, checked != 0 ? 1 : 0);
}

int platformMenuItemChecked(int32_t command) {
    auto found = window.checks.find(command);
    return found != window.checks.end() && found->second ? 1 : 0;
}

void platformDetachMenuBar() {
    window.menuBarAttached = false;
    web_menu_bar_visible(0);
}

void platformAttachMenuBar() {
    // In full screen this only records the wish; menuBarShown stays false until full screen is
    // left.
    window.menuBarAttached = window.menuBar != nullptr;
    web_menu_bar_visible(menuBarShown() ? 1 : 0);
}

int platformMenuBarAttached() { return window.menuBarAttached ? 1 : 0; }

void platformTrackPopupMenu(const PlatformMenuItem* menu, const int32_t* checked, int32_t checkedCount, int32_t x,
                            int32_t y) {
    if (menu == nullptr || !window.exists) {
        return;
    }
    std::string json = "{\"items\":";
    // The item passed in is only the holder: its children make up the pop-up and its own text is
    // not shown. The result looks like {"items":[...],"checked":[3,7]}, where the numbers are
    // commands to mark.
    appendItems(&json, menu->children, menu->childCount, 0);
    json += ",\"checked\":[";
    for (int32_t i = 0; checked != nullptr && i < checkedCount; ++i) {
        json += (i > 0 ? "," : "") + std::to_string(checked[i]);
    }
    json += "]}";
    web_popup(json.c_str(), x, y);
    runModal();
}

// ---------------------------------------------------------------- message box

// The folder's mark in the text becomes the working folder's path (UTF-8 as it is).
void platformMessageBox(const char* text, const char* caption, int32_t flags) {
    // This local string hides the picture buffer of the same name.
    std::string shown;
    const std::string game = text != nullptr ? text : "";
    size_t from = 0;
    for (size_t mark; (mark = game.find(PLATFORM_MESSAGE_FOLDER, from)) != std::string::npos; from = mark + 1) {
        // The pieces around each mark are converted one by one, because the folder's path is UTF-8
        // already and must not go through the CP932 conversion. The search then goes on one byte
        // past the mark.
        shown += textCp932ToUtf8(game.data() + from, mark - from) + platformWorkingFolder();
    }
    shown += textCp932ToUtf8(game.data() + from, game.size() - from);
    web_message_box(shown.c_str(), textCp932ToUtf8(caption != nullptr ? caption : "").c_str(), flags);
    runModal();
}

// ---------------------------------------------------------------- full screen

int platformEnterFullScreen() {
    if (!window.exists) {
        return 0;
    }
    web_full_screen(1);
    // The browser answers asynchronously (and refuses without a recent key or click).
    int answer = -1;
    while ((answer = web_full_screen_answer()) < 0) {
        // Each turn sleeps at least once, so the browser can answer. Paint and timer events reach
        // the procedure meanwhile, with fullScreen not yet updated.
        runModal();
    }
    // A refusal leaves fullScreen false; the menu bar is then shown again and the caller gets 0.
    window.fullScreen = answer == 1;
    web_menu_bar_visible(menuBarShown() ? 1 : 0);
    return window.fullScreen ? 1 : 0;
}

void platformLeaveFullScreen() {
    // The page is asked only if full screen was on, so a repeated call merely refreshes the menu
    // bar.
    if (window.fullScreen) {
        web_full_screen(0);
    }
    window.fullScreen = false;
    web_menu_bar_visible(menuBarShown() ? 1 : 0);
}
