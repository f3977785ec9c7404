// The title menu scene: its two surfaces (the darkened background and the
// screen with entries and cursor), its streams on "ga" and "wa", the cursor
// and the position in the hidden sequence "zuq", whose message box plays a
// little joke on the player who found it.

#include "scenes/title.h"

#include "archive/member_stream.h"
#include "graphics/bitmap.h"
#include "graphics/screen.h"
#include "platform/platform.h"
#include "scenes/progress.h"
#include "shell/input.h"
#include "sound/music.h"

#include <cstring>

namespace {

// Runs a menu from one shared state: openTitle builds both pictures and starts the music,
// titleTick takes one input code per call, and closeTitle gives the surfaces and streams back. The
// background never receives text or the arrow, so the arrow can be moved by copying a strip of it
// back onto the screen. titleTick only reports that a choice was made; the entry itself is read
// through titleChoice. Codes that are not menu keys go to the hidden sequence.
constexpr int32_t TITLE_WIDTH = 640;
constexpr int32_t TITLE_HEIGHT = 480;
constexpr int32_t MENU_LEFT = 145;
constexpr int32_t MENU_WIDTH = 200;
constexpr int32_t MENU_TOP = 294;
constexpr int32_t ENTRY_LEFT = 195;
constexpr int32_t ENTRY_TOP = 300;
constexpr int32_t ENTRY_SPACING = 30;
constexpr int32_t CURSOR_LEFT = 160;
constexpr int32_t CURSOR_WIDTH = 23;
constexpr int32_t TEXT_SLOT = 30;

// 本編, トレーニング, オマケ, スタッフモード
constexpr const char* ENTRY_TEXTS[4] = {
    "\x96\x7B\x95\xD2",
    "\x83\x67\x83\x8C\x81\x5B\x83\x6A\x83\x93\x83\x4F",
    "\x83\x49\x83\x7D\x83\x50",
    "\x83\x58\x83\x5E\x83\x62\x83\x74\x83\x82\x81\x5B\x83\x68",
};
constexpr const char* CURSOR_TEXT = "\x81\xA8"; // →

constexpr int32_t HIDDEN_SEQUENCE[3] = {'z', 'u', 'q'};
// 騙されちゃったのね。
constexpr const char* HIDDEN_CAPTION = "\xE9\x78\x82\xB3\x82\xEA\x82\xBF\x82\xE1\x82\xC1\x82\xBD\x82\xCC\x82\xCB\x81\x42";
// Six lines: a sentence, then a small figure drawn with full-width spaces.
constexpr const char* HIDDEN_TEXT =
    // あなた本当にいい人ね…… + space + ideographic space
    "\x82\xA0\x82\xC8\x82\xBD\x96\x7B\x93\x96\x82\xC9\x82\xA2\x82\xA2\x90\x6C\x82\xCB\x81\x63\x81\x63\x20\x81\x40\n"
    "\n"
    // ノ（ΘΩΘ）＼
    "\x81\x40\x81\x40\x81\x40\x20\x83\x6D\x81\x69\x83\xA6\x83\xB6\x83\xA6\x81\x6A\x81\x5F\n"
    // /,  つ
    "\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x2F\x2C\x20\x81\x40\x81\x40\x82\xC2\n"
    // （_（＿,　）
    "\x81\x40\x81\x40\x81\x40\x81\x40\x20\x81\x69\x5F\x81\x69\x81\x51\x2C\x81\x40\x81\x6A\n"
    // しし'
    "\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x20\x82\xB5\x82\xB5\x27\n";

struct TitleState {
    int open = 0;
    char entries[4][TEXT_SLOT] = {};
    // Also sets the height of the darkened area and of the strip drawCursor restores, so it must
    // be known before either is used.
    int32_t count = 0;
    int32_t cursor = 0;
    MemberStream* pictures = nullptr;
    MemberStream* sounds = nullptr;
    Surface* background = nullptr;
    Surface* screen = nullptr;
    // Number of sequence keys matched so far. It is 0 to 2 whenever hiddenStep starts, which makes
    // it a valid index into HIDDEN_SEQUENCE.
    int32_t hidden = 0;
};

TitleState title;

void copyText(char* slot, const char* text) {
    std::strncpy(slot, text, TEXT_SLOT - 1);
    // strncpy writes no terminator when the text has 29 bytes or more.
    slot[TEXT_SLOT - 1] = '\0';
}

void drawCursor() {
    // Restores the arrow column for every row, so the previous cursor position need not be known.
    // The strip ends at x = 183, left of the entries at 195, and leaves their text alone.
    surfaceCopy(title.screen, title.background, CURSOR_LEFT, ENTRY_TOP, CURSOR_LEFT, ENTRY_TOP, CURSOR_WIDTH,
                ENTRY_SPACING * title.count);
    surfaceDrawText(title.screen, CURSOR_TEXT, CURSOR_LEFT, ENTRY_TOP + ENTRY_SPACING * title.cursor, 100);
}

// (v div 3) x 2 on every channel of the menu area.
void darkenMenu() {
    // Two entries darken the rows 294 to 353, four the rows 294 to 413.
    const int32_t bottom = MENU_TOP + ENTRY_SPACING * title.count;
    for (int32_t y = MENU_TOP; y < bottom; ++y) {
        for (int32_t x = MENU_LEFT; x < MENU_LEFT + MENU_WIDTH; ++x) {
            const int32_t r = surfaceGetChannel(title.background, x, y, 'r');
            const int32_t g = surfaceGetChannel(title.background, x, y, 'g');
            const int32_t b = surfaceGetChannel(title.background, x, y, 'b');
            if (r < 0 || g < 0 || b < 0) {
                continue;
            }
            // Dividing first drops the remainder: 200 becomes 66 * 2 = 132.
            surfacePutPixel(title.background, x, y, r / 3 * 2, g / 3 * 2, b / 3 * 2);
        }
    }
}

// A wrong key clears the position and is not tried again as a first key, so z, z, u, q ends at 0
// without the message.
void hiddenStep(int32_t code) {
    if (code == HIDDEN_SEQUENCE[title.hidden]) {
        ++title.hidden;
    } else {
        title.hidden = 0;
    }
    if (title.hidden == 3) {
        platformMessageBox(HIDDEN_TEXT, HIDDEN_CAPTION, PLATFORM_MESSAGE_PLAIN);
        title.hidden = 0;
    }
}

} // namespace

void openTitle() {
    if (title.open != 0) {
        closeTitle();
    }
    for (int32_t i = 0; i < 4; ++i) {
        copyText(title.entries[i], ENTRY_TEXTS[i]);
    }
    title.pictures = streamCreate("ga");
    title.sounds = streamCreate("wa");
    title.screen = surfaceCreate(TITLE_WIDTH, TITLE_HEIGHT);
    title.background = surfaceCreate(TITLE_WIDTH, TITLE_HEIGHT);
    // If the member cannot be opened, the menu is still built, on the background as surfaceCreate
    // left it.
    if (streamOpenMember(title.pictures, "title.bgz") == 1) {
        bitmapLoad(title.background, 0, 0, title.pictures);
        streamCloseMember(title.pictures);
    }
    title.count = readProgress() >= TITLE_FULL_MENU_PROGRESS ? 4 : 2;
    // Must come after the count is set and before the copy, so that the screen and the strips
    // restored later show the same darkened pixels.
    darkenMenu();
    surfaceCopy(title.screen, title.background, 0, 0, 0, 0, TITLE_WIDTH, TITLE_HEIGHT);
    surfaceSetFont(title.screen, 16);
    surfaceSetTextColor(title.screen, 255, 255, 255);
    title.cursor = 0;
    for (int32_t i = 0; i < title.count; ++i) {
        surfaceDrawText(title.screen, title.entries[i], ENTRY_LEFT, ENTRY_TOP + ENTRY_SPACING * i, MENU_WIDTH);
    }
    drawCursor();
    playMusic(title.sounds, "01.mgz");
    title.hidden = 0;
    // closeTitle does nothing while this is 0, so it has to be set for the surfaces and streams to
    // be released.
    title.open = 1;
}

int titleTick(int32_t code) {
    if (title.open == 0) {
        return 1;
    }
    switch (code) {
    case INPUT_UP:
        // Wraps from the first entry to the last; with four entries, 0 goes to 3.
        title.cursor = title.cursor - 1 < 0 ? title.count - 1 : title.cursor - 1;
        drawCursor();
        screenPresent();
        return 1;
    case INPUT_DOWN:
        title.cursor = title.cursor + 1 >= title.count ? 0 : title.cursor + 1;
        drawCursor();
        screenPresent();
        return 1;
    case INPUT_ENTER:
        return title.cursor >= 0 && title.cursor < title.count ? 0 : 1;
    // Idle frames, like the arrows and Enter, do not reach hiddenStep, so pauses between the
    // letters keep the position.
    case INPUT_NONE:
        return 1;
    default:
        hiddenStep(code);
        return 1;
    }
}

// closeTitle leaves the cursor as it is, so the choice can still be read after closing, until
// openTitle sets it back to 0.
int32_t titleChoice() {
    return title.cursor;
}

Surface* titleScreen() {
    return title.screen;
}

void closeTitle() {
    if (title.open == 0) {
        return;
    }
    // The font is released while its surface still exists.
    surfaceReleaseFont(title.screen);
    surfaceDestroy(title.screen);
    surfaceDestroy(title.background);
    streamDestroy(title.pictures);
    streamDestroy(title.sounds);
    title.screen = nullptr;
    title.background = nullptr;
    title.pictures = nullptr;
    title.sounds = nullptr;
    title.count = 0;
    title.open = 0;
}

int titleIsOpen() {
    return title.open;
}

int32_t titleEntryCount() {
    return title.count;
}
