// The menu bar and the right-click pop-up: the credit, the fight records, the two option
// switches, the difficulty, full screen and quitting. The check marks on both
// menus always show the settings as they are; full screen and the windowed
// layout are switched through the platform, which may refuse. In full screen
// the bar's 記録 menu opens with its Alt letter as a pop-up of its own.

#include "shell/menus.h"

#include "platform/platform.h"
#include "scenes/drill.h"
#include "scenes/records_view.h"
#include "scenes/weak_keys_view.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "shell/window.h"

#include <cstring>

namespace {

int32_t fullScreen = 0;
int32_t difficultyItem = IDM_NORMAL;

// The credit: six lines, the second and fourth empty, no line break after
// the last. The version is told by --version and in the README.
constexpr char CREDIT_TEXT[] =
    "Tavine\x81`\n"                                                            // Tavine～
    "\n"                                                                       //
    "\x93\xFA\x96{\x8C\xEA\x83^\x83" "C\x83s\x83\x93\x83O\x91\xCE\x90\xED\x83Q\x81[\x83\x80\n" // 日本語タイピング対戦ゲーム
    "\n"                                                                       //
    "\x90\xA7\x8D\xEC: Tavine \x83v\x83\x8D\x83W\x83" "F\x83N\x83g\n"          // 制作: Tavine プロジェクト
    "\x83R\x81[\x83h MIT / \x83Q\x81[\x83\x80\x91" "f\x8D\xDE CC BY 4.0";      // コード MIT / ゲーム素材 CC BY 4.0
constexpr char CREDIT_CAPTION[] = "credit";

// この機種では640 x 480 ハイカラー以上の解像度に変更できません。
constexpr char FULL_SCREEN_FAILURE_TEXT[] =
    "\x82\xB1\x82\xCC\x8B@\x8E\xED\x82\xC5\x82\xCD" "640 x 480 \x83n\x83" "C\x83J\x83\x89\x81[\x88\xC8\x8F\xE3"
    "\x82\xCC\x89\xF0\x91\x9C\x93x\x82\xC9\x95\xCF\x8DX\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";
constexpr char FULL_SCREEN_FAILURE_CAPTION[] = "Error";

// Puts the bar's marks in line with the settings. The bar keeps its marks
// while it is detached, so a change made from the pop-up in full screen shows
// once the bar is back.
void syncBarChecks() {
    platformCheckMenuItem(IDM_BLINK, optionFlag(OPTION_BLINK) == 1);
    platformCheckMenuItem(IDM_SOUND, optionFlag(OPTION_SOUND) == 1);
    platformCheckMenuItem(IDM_HARD, difficultyItem == IDM_HARD);
    platformCheckMenuItem(IDM_NORMAL, difficultyItem == IDM_NORMAL);
    platformCheckMenuItem(IDM_EASY, difficultyItem == IDM_EASY);
    // Whenever the bar is visible the game is windowed.
    platformCheckMenuItem(IDM_FULLSCREEN, 0);
}

void chooseDifficulty(int32_t item, int32_t level) {
    difficultyItem = item;
    setDifficulty(level);
}

} // namespace

void menuInitialChecks() {
    platformCheckMenuItem(IDM_SOUND, 1);
    platformCheckMenuItem(IDM_BLINK, 1);
    platformCheckMenuItem(IDM_HARD, 0);
    platformCheckMenuItem(IDM_NORMAL, 1);
    platformCheckMenuItem(IDM_EASY, 0);
    platformCheckMenuItem(IDM_FULLSCREEN, 0);
}

int menuCommand(int32_t command) {
    switch (command) {
    case IDM_CREDIT:
        platformMessageBox(CREDIT_TEXT, CREDIT_CAPTION, PLATFORM_MESSAGE_OWNED);
        return 1;
    case IDM_RECORDS:
        showRecords();
        return 1;
    case IDM_WEAK_KEYS:
        openWeakKeys();
        return 1;
    case IDM_DRILL:
        drillRequest();
        return 1;
    case IDM_BLINK:
        toggleOption(OPTION_BLINK);
        break;
    case IDM_SOUND:
        toggleOption(OPTION_SOUND);
        break;
    case IDM_HARD:
        chooseDifficulty(IDM_HARD, DIFFICULTY_HARD);
        break;
    case IDM_NORMAL:
        chooseDifficulty(IDM_NORMAL, DIFFICULTY_NORMAL);
        break;
    case IDM_EASY:
        chooseDifficulty(IDM_EASY, DIFFICULTY_EASY);
        break;
    case IDM_FULLSCREEN:
        toggleFullScreen();
        return 1;
    case IDM_EXIT:
        // As the close box does: the window is destroyed and the quit path runs.
        shellClose();
        return 1;
    default:
        return 0;
    }
    syncBarChecks();
    return 1;
}

void menuShowPopup(int32_t x, int32_t y) {
    const PlatformMenu* popup = resourceMenu("MYPOPUP");
    if (popup == nullptr || popup->count < 1) {
        return;
    }
    int32_t checked[4];
    int32_t count = 0;
    if (fullScreen == 1) {
        checked[count++] = IDM_FULLSCREEN;
    }
    if (optionFlag(OPTION_BLINK) == 1) {
        checked[count++] = IDM_BLINK;
    }
    if (optionFlag(OPTION_SOUND) == 1) {
        checked[count++] = IDM_SOUND;
    }
    checked[count++] = difficultyItem;
    // The pop-up shows the three sub-menus of its one top-level item.
    platformTrackPopupMenu(&popup->items[0], checked, count, x, y);
}

int menuFullScreenKey(int32_t key) {
    if (fullScreen != 1) {
        return 0;
    }
    const PlatformMenu* records = resourceMenu("RECORDSPOPUP");
    if (records == nullptr || records->count < 1 || records->items[0].text == nullptr) {
        return 0;
    }
    // The letter the bar underlines in 記録(&R).
    const char* amp = std::strchr(records->items[0].text, '&');
    const char letter = amp != nullptr ? static_cast<char>(amp[1] | 0x20) : 0;
    if (letter < 'a' || letter > 'z' || key != PLATFORM_KEY_LETTER_A + (letter - 'a')) {
        return 0;
    }
    // At the picture's top left corner, where the bar's menus drop from in a
    // window. Its entries carry no marks.
    platformTrackPopupMenu(&records->items[0], nullptr, 0, 0, 0);
    return 1;
}

void toggleFullScreen() {
    if (fullScreen == 1) {
        leaveFullScreen();
        fullScreen = 0;
        platformCheckMenuItem(IDM_FULLSCREEN, 0);
    } else if (enterFullScreen() == 1) {
        fullScreen = 1;
    }
}

int enterFullScreen() {
    platformDetachMenuBar();
    if (platformEnterFullScreen() == 1) {
        return 1;
    }
    platformMessageBox(FULL_SCREEN_FAILURE_TEXT, FULL_SCREEN_FAILURE_CAPTION, PLATFORM_MESSAGE_WARNING);
    // The window goes back as it was, menu bar and marks included.
    platformAttachMenuBar();
    syncBarChecks();
    return 0;
}

void leaveFullScreen() {
    platformLeaveFullScreen();
    platformAttachMenuBar();
    syncBarChecks();
}

int fullScreenOn() {
    return fullScreen;
}

void menuQuitFullScreen() {
    if (fullScreen == 1) {
        leaveFullScreen();
        fullScreen = 0;
    }
}

int32_t menuDifficultyItem() {
    return difficultyItem;
}

void menusReset() {
    fullScreen = 0;
    difficultyItem = IDM_NORMAL;
}
