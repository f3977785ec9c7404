// The weak-keys view: the counts of the records drawn as a keyboard and a
// list, on a surface of its own that the window shows while the view is open.

#include "scenes/weak_keys_view.h"

#include "platform/platform.h"
#include "scenes/records.h"
#include "shell/input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Draws miss statistics once into a surface and redraws them only when the page is turned.
// openWeakKeys loads the record book and its load result, drawPage turns them into a keyboard, a
// legend and a ranked list, and weakKeysTick switches pages or closes. The view, the book and the
// page are shared by these functions, and drawPage needs both the view and the book to exist.
// Keyboard and legend take their colours from the same function, so they cannot drift apart. The
// ranking, band and box functions use no shared state and can be called while the view is closed.
constexpr int32_t SCREEN_WIDTH = 640;
constexpr int32_t SCREEN_HEIGHT = 480;
constexpr int32_t FONT_HEIGHT = 16;
constexpr int32_t KEY_SIZE = 36;
constexpr int32_t KEY_PITCH = 40;
constexpr int32_t KEYBOARD_LEFT = 16;
constexpr int32_t KEYBOARD_TOP = 44;
constexpr int32_t BAND_COUNT = 6;
// Upper ends of the bands in tenths of a percent: 0, under 2, 5, 10, 20 %, and above.
constexpr int32_t BAND_LIMITS[BAND_COUNT - 1] = {0, 20, 50, 100, 200};

// The JIS rows as the guide's letters type them, and how far each row stands in.
struct KeyRow {
    // A key's place in this string is its column, so the order here decides where weakKeyBox puts
    // it.
    const char* keys;
    int32_t indent;
};
constexpr KeyRow ROWS[] = {
    {"1234567890-^\\", 0},
    {"qwertyuiop@[", 20},
    {"asdfghjkl;:]", 30},
    {"zxcvbnm,./_", 50},
};
constexpr int32_t SPACE_LEFT = KEYBOARD_LEFT + 170;
constexpr int32_t SPACE_WIDTH = 200;

constexpr char TITLE_ALL[] = // 苦手なキー　すべての対戦（%d 戦）
    "\x8B\xEA\x8E\xE8\x82\xC8\x83L\x81[\x81@\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x91\xCE\x90\xED\x81i%d \x90\xED\x81j";
constexpr char TITLE_RECENT[] = // 苦手なキー　最近の %d 戦
    "\x8B\xEA\x8E\xE8\x82\xC8\x83L\x81[\x81@\x8D\xC5\x8B\xDF\x82\xCC %d \x90\xED";
constexpr char LEGEND_TITLE[] = // ミス率
    "\x83~\x83X\x97\xA6";
constexpr char LEGEND_NONE[] = // 未入力
    "\x96\xA2\x93\xFC\x97\xCD";
constexpr char UNITS_TITLE[] = // 苦手なかな　ミス率（ミス／回数）
    "\x8B\xEA\x8E\xE8\x82\xC8\x82\xA9\x82\xC8\x81@\x83~\x83X\x97\xA6\x81i\x83~\x83X\x81^\x89\xF1\x90\x94\x81j";
// The rate arrives in tenths of a percent and is printed as two integers, 125 as 12.5. %.9s takes
// at most nine bytes of the unit. The full-width percent sign contains no '%' byte, so it needs no
// escaping.
constexpr char UNIT_LINE[] = // %2d. %s　%d.%d％（%d／%d）
    "%2d. %.9s\x81@%d.%d\x81\x93\x81i%d\x81^%d\x81j";
// The literal is split where a hex escape is followed by a letter such as B or A: these are hex
// digits too, and without the split the escape would swallow them.
constexpr char NO_UNITS[] = // まだミスの記録がありません。対戦すると、ここに苦手なかなが並びます。
    "\x82\xDC\x82\xBE\x83~\x83X\x82\xCC\x8BL\x98^\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\x91\xCE\x90\xED\x82\xB7\x82\xE9\x82\xC6\x81" "A\x82\xB1\x82\xB1\x82\xC9\x8B\xEA\x8E\xE8\x82\xC8\x82\xA9\x82\xC8\x82\xAA\x95\xC0\x82\xD1\x82\xDC\x82\xB7\x81" "B";
constexpr char HELP[] = // Space: すべて／最近10戦の切り替え　　Enter・Esc: 閉じる
    "Space: \x82\xB7\x82\xD7\x82\xC4\x81^\x8D\xC5\x8B\xDF" "10\x90\xED\x82\xCC\x90\xD8\x82\xE8\x91\xD6\x82\xA6\x81@\x81@Enter\x81" "EEsc: \x95\xC2\x82\xB6\x82\xE9";
constexpr char SPACE_LABEL[] = // スペース
    "\x83X\x83y\x81[\x83X";
constexpr char SET_ASIDE_TEXT[] = // 記録のファイルが読めなかったので、%s として残しました。
    "\x8BL\x98^\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x93\xC7\x82\xDF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xCC\x82\xC5\x81" "A%s \x82\xC6\x82\xB5\x82\xC4\x8E" "c\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
constexpr char UNUSABLE_TEXT[] = // 記録のファイルが読めず、別の名前にもできませんでした。
    "\x8BL\x98^\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x93\xC7\x82\xDF\x82\xB8\x81" "A\x95\xCA\x82\xCC\x96\xBC\x91O\x82\xC9\x82\xE0\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";
// 0 %, under 2 %, 5 %, 10 %, 20 %, and 20 % or more.
constexpr const char* BAND_LABELS[BAND_COUNT] = {"0%", "\x81`2%", "\x81`5%", "\x81`10%", "\x81`20%", "20%\x81`"};

// Non-null exactly while the view is open; weakKeysOpen and weakKeysTick go by it.
Surface* view = nullptr;
int32_t page = WEAK_KEYS_PAGE_ALL;
RecordBook* book = nullptr;
// Kept from opening, so that a redraw after turning the page shows the same notice about the file.
int32_t loadResult = RECORDS_NONE;
char setAsideName[64] = "";

void drawText(const char* text, int32_t x, int32_t y, int32_t w) { surfaceDrawText(view, text, x, y, w); }

// Draws the grey frame as a full rectangle and the shade one pixel inside it. A code of 0 or less
// has no count and gets the colour of an unused key. The code indexes the tally directly, so it
// must be within its key table.
void drawKey(int32_t code, const char* label, int32_t x, int32_t y, int32_t w, const KeyTally* tally) {
    const KeyCount* count = code > 0 ? &tally->keys[code] : nullptr;
    const int32_t band = count != nullptr ? weakKeyBand(count) : -1;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    weakKeyBandColour(band, &r, &g, &b);
    surfaceFillRect(view, x, y, w, KEY_SIZE, 60, 60, 60);
    surfaceFillRect(view, x + 1, y + 1, w - 2, KEY_SIZE - 2, r, g, b);
    drawText(label, x + 3, y + 1, w - 4);
    // A key without tries shows no number, which sets it apart from a key with a rate of 0.
    if (band >= 0) {
        char rate[16];
        const int32_t tenths = keyCountRateTenths(count);
        // Rounds tenths to whole percent, halves upward: 125 gives 130 / 10 = 13.
        std::snprintf(rate, sizeof rate, "%d", (tenths + 5) / 10);
        drawText(rate, x + 3, y + KEY_SIZE - FONT_HEIGHT - 1, w - 4);
    }
}

void drawPage() {
    surfaceFillRect(view, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 236, 232, 222);
    char line[256];
    // Declared at function level because tally may point to it until the list has been drawn.
    KeyTally recent;
    const KeyTally* tally = recordBookKeys(book);
    if (page == WEAK_KEYS_PAGE_RECENT) {
        recordBookRecentKeysSum(book, &recent);
        tally = &recent;
        std::snprintf(line, sizeof line, TITLE_RECENT, recordBookRecentKeysCount(book));
    } else {
        // The total is summed over all entries of the book, wins and losses together, since each
        // entry holds only its own.
        int32_t fights = 0;
        for (int32_t i = 0; i < recordBookCount(book); ++i) {
            fights += recordBookEntry(book, i)->wins + recordBookEntry(book, i)->losses;
        }
        std::snprintf(line, sizeof line, TITLE_ALL, fights);
    }
    drawText(line, 16, 12, 600);

    for (const KeyRow& row : ROWS) {
        for (const char* k = row.keys; *k != '\0'; ++k) {
            int32_t x = 0;
            int32_t y = 0;
            int32_t w = 0;
            int32_t h = 0;
            // Supplies the position only; the return value can be ignored because the characters
            // come from ROWS itself.
            weakKeyBox(static_cast<unsigned char>(*k), &x, &y, &w, &h);
            const char label[2] = {*k == '\\' ? '\\' : *k, '\0'};
            drawKey(static_cast<unsigned char>(*k), label, x, y, w, tally);
        }
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    weakKeyBox(' ', &x, &y, &w, &h);
    drawKey(' ', SPACE_LABEL, x, y, w, tally);

    // The legend beside the keyboard.
    const int32_t legendLeft = 556;
    drawText(LEGEND_TITLE, legendLeft, KEYBOARD_TOP, 80);
    // Starts at -1 so that the colour for unused keys comes first, at y = 66; band 5 ends up at y
    // = 198.
    for (int32_t band = -1; band < BAND_COUNT; ++band) {
        int32_t r = 0;
        int32_t g = 0;
        int32_t b = 0;
        weakKeyBandColour(band, &r, &g, &b);
        const int32_t top = KEYBOARD_TOP + 22 + 22 * (band + 1);
        surfaceFillRect(view, legendLeft, top, 16, 16, 60, 60, 60);
        surfaceFillRect(view, legendLeft + 1, top + 1, 14, 14, r, g, b);
        drawText(band < 0 ? LEGEND_NONE : BAND_LABELS[band], legendLeft + 20, top, 64);
    }

    // The ten weakest units, in two columns of five.
    drawText(UNITS_TITLE, 16, 258, 600);
    WeakUnit weak[WEAK_UNITS_SHOWN];
    const int32_t n = weakestUnits(tally, weak, WEAK_UNITS_SHOWN);
    if (n == 0) {
        drawText(NO_UNITS, 24, 284, 600);
    }
    for (int32_t i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, UNIT_LINE, i + 1, weak[i].unit, weak[i].rateTenths / 10,
                      weak[i].rateTenths % 10, weak[i].count.missed, weak[i].count.typed + weak[i].count.missed);
        // Fills the left column first: index 7 goes to column 1, row 2, at x = 328, y = 332.
        drawText(line, 24 + 304 * (i / 5), 284 + 24 * (i % 5), 300);
    }

    if (loadResult == RECORDS_SET_ASIDE) {
        std::snprintf(line, sizeof line, SET_ASIDE_TEXT, setAsideName);
        drawText(line, 16, 412, 608);
    } else if (loadResult == RECORDS_UNUSABLE) {
        drawText(UNUSABLE_TEXT, 16, 412, 608);
    }
    drawText(HELP, 16, 448, 608);
}

} // namespace

// Collects the units that have misses, sorts them all and copies out the first ones, so the
// capacity limits the result and not the candidates. Returns the number written, 0 for null
// pointers or no capacity. The tally must not hold more than KEY_TALLY_UNITS units, the size of
// the work array.
int32_t weakestUnits(const KeyTally* tally, WeakUnit* out, int32_t capacity) {
    if (tally == nullptr || out == nullptr || capacity <= 0) {
        return 0;
    }
    struct Ranked {
        WeakUnit unit;
        // Position in the tally, used as the last tie-breaker.
        int32_t order;
    };
    Ranked ranked[KEY_TALLY_UNITS];
    int32_t n = 0;
    for (int32_t i = 0; i < tally->unitCount; ++i) {
        const UnitCount& u = tally->units[i];
        if (u.count.missed <= 0) {
            continue;
        }
        Ranked& r = ranked[n++];
        std::memcpy(r.unit.unit, u.unit, sizeof r.unit.unit);
        r.unit.count = u.count;
        r.unit.rateTenths = keyCountRateTenths(&u.count);
        r.order = i;
    }
    std::sort(ranked, ranked + n, [](const Ranked& a, const Ranked& b) {
        // Compared as fractions, not rounded tenths, so that close rates keep their order.
        const int64_t left = int64_t{a.unit.count.missed} * (int64_t{b.unit.count.typed} + b.unit.count.missed);
        const int64_t right = int64_t{b.unit.count.missed} * (int64_t{a.unit.count.typed} + a.unit.count.missed);
        if (left != right) {
            return left > right;
        }
        // With equal rates and equal misses the tries are equal as well, so they need no
        // comparison of their own.
        if (a.unit.count.missed != b.unit.count.missed) {
            return a.unit.count.missed > b.unit.count.missed;
        }
        // std::sort does not keep equal elements in order, so the position makes the result
        // definite.
        return a.order < b.order;
    });
    const int32_t shown = n < capacity ? n : capacity;
    for (int32_t i = 0; i < shown; ++i) {
        out[i] = ranked[i].unit;
    }
    return shown;
}

// Band 0 is kept for keys without any miss: a rate so small that it comes out as 0 tenths still
// lands in band 1. The limits are exclusive upper ends, so 100 tenths (10 %) fails the test
// against 100, passes the one against 200 and gives band 4.
int32_t weakKeyBand(const KeyCount* count) {
    if (count == nullptr || int64_t{count->typed} + count->missed <= 0) {
        return -1;
    }
    const int32_t tenths = keyCountRateTenths(count);
    if (count->missed == 0) {
        return 0;
    }
    for (int32_t band = 1; band < BAND_COUNT - 1; ++band) {
        if (tenths < BAND_LIMITS[band]) {
            return band;
        }
    }
    return BAND_COUNT - 1;
}

void weakKeyBandColour(int32_t band, int32_t* red, int32_t* green, int32_t* blue) {
    // From white through yellow to red; grey for a key never asked for.
    static constexpr int32_t COLOURS[BAND_COUNT][3] = {
        {255, 255, 255}, {255, 240, 190}, {255, 210, 130}, {250, 160, 90}, {235, 100, 70}, {200, 40, 40},
    };
    // Every value outside 0 to 5 gives the grey, not only -1. The three pointers must not be null.
    const bool none = band < 0 || band >= BAND_COUNT;
    *red = none ? 170 : COLOURS[band][0];
    *green = none ? 170 : COLOURS[band][1];
    *blue = none ? 170 : COLOURS[band][2];
}

// Looks the character up in each row and computes the box from its column and row: 'w' is column 1
// of row 1, so x = 16 + 20 + 40 = 76 and y = 44 + 40 = 84. Capitals are not found. When the result
// is 0 the outputs stay untouched.
int weakKeyBox(int32_t code, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    if (code == ' ') {
        *x = SPACE_LEFT;
        *y = KEYBOARD_TOP + KEY_PITCH * 4;
        *w = SPACE_WIDTH;
        *h = KEY_SIZE;
        return 1;
    }
    int32_t r = 0;
    for (const KeyRow& row : ROWS) {
        // strchr would find the terminator for code 0 and report a box beyond the last key. The
        // upper limit keeps larger codes from being narrowed to a char that happens to match.
        const char* at = code > 0 && code < 128 ? std::strchr(row.keys, static_cast<char>(code)) : nullptr;
        if (at != nullptr) {
            *x = KEYBOARD_LEFT + row.indent + KEY_PITCH * static_cast<int32_t>(at - row.keys);
            *y = KEYBOARD_TOP + KEY_PITCH * r;
            *w = KEY_SIZE;
            *h = KEY_SIZE;
            return 1;
        }
        ++r;
    }
    return 0;
}

void openWeakKeys() {
    // Releases an earlier view and book first, so opening twice does not leak them.
    closeWeakKeys();
    view = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    book = recordBookCreate();
    if (view == nullptr || book == nullptr) {
        // Gives back whichever of the two was created, so the view is never left half open.
        closeWeakKeys();
        return;
    }
    surfaceSetFont(view, FONT_HEIGHT);
    // Clears the name from an earlier opening before loadRecords gets the buffer.
    setAsideName[0] = '\0';
    loadResult = loadRecords(book, setAsideName, sizeof setAsideName);
    page = WEAK_KEYS_PAGE_ALL;
    // Comes last because it reads the book, the load result, the name and the page set above.
    drawPage();
    platformInvalidate();
}

int weakKeysOpen() { return view != nullptr ? 1 : 0; }

// Closing happens in here, so the caller need not call closeWeakKeys after a 0. Other codes leave
// the picture as it is.
int weakKeysTick(int32_t code) {
    if (view == nullptr) {
        return 0;
    }
    if (code == INPUT_ENTER || code == INPUT_ESCAPE) {
        closeWeakKeys();
        return 0;
    }
    if (code == INPUT_SPACE || code == INPUT_UP || code == INPUT_DOWN) {
        // There are two pages, so Up and Down both do the same as Space.
        page = page == WEAK_KEYS_PAGE_ALL ? WEAK_KEYS_PAGE_RECENT : WEAK_KEYS_PAGE_ALL;
        drawPage();
        platformRepaintNow();
    }
    return 1;
}

int32_t weakKeysPage() { return page; }

Surface* weakKeysScreen() { return view; }

void closeWeakKeys() {
    if (view != nullptr) {
        surfaceReleaseFont(view);
        surfaceDestroy(view);
        view = nullptr;
        // Asked for only when a view was really open, so the window is redrawn without it.
        platformInvalidate();
    }
    // Outside the test above because the book can exist without a view when opening fails halfway.
    recordBookDestroy(book);
    book = nullptr;
}
