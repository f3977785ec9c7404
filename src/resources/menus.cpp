// The menus "MENU_NAME" (the window's menu bar) and "MYPOPUP" (the right-click
// menu: one sub-menu holding the game's three settings menus, one level
// deeper), with their Shift-JIS item texts, accelerator letters and commands.
// The bar's fourth menu, 記録(&R), holds what the game keeps about the player
// (the list RECORDS_ITEMS); the right-click menu does not have it. In full
// screen, where the bar is gone, it comes as a pop-up of its own,
// "RECORDSPOPUP": the bar's very item, so both say the same.

#include "shell/menus.h"
#include "shell/resources.h"

#include <cstring>

namespace {

const PlatformMenuItem MAIN_ITEMS[] = {
    {"\x83t\x83\x8B\x83X\x83N\x83\x8A\x81[\x83\x93(&F)", IDM_FULLSCREEN, nullptr, 0}, // フルスクリーン(&F)
    {"\x83N\x83\x8C\x83W\x83" "b\x83g(&C)", IDM_CREDIT, nullptr, 0}, // クレジット(&C)
    {"\x83Q\x81[\x83\x80\x82\xCC\x8FI\x97\xB9", IDM_EXIT, nullptr, 0}, // ゲームの終了
};

const PlatformMenuItem ACTION_ITEMS[] = {
    {"\x82\xDC\x82\xCE\x82\xBD\x82\xABON/OFF(&W)", IDM_BLINK, nullptr, 0}, // まばたきON/OFF(&W)
    {"\x8C\xF8\x89\xCA\x89\xB9ON/OFF(&S)", IDM_SOUND, nullptr, 0}, // 効果音ON/OFF(&S)
};

const PlatformMenuItem DIFFICULTY_ITEMS[] = {
    {"\x93\xEF\x82\xB5\x82\xA2(&H)", IDM_HARD, nullptr, 0}, // 難しい(&H)
    {"\x95\x81\x92\xCA(&N)", IDM_NORMAL, nullptr, 0}, // 普通(&N)
    {"\x8A\xC8\x92P(&E)", IDM_EASY, nullptr, 0}, // 簡単(&E)
};

// The player's records and what grows from them; new entries join this list.
const PlatformMenuItem RECORDS_ITEMS[] = {
    {"\x91\xCE\x90\xED\x82\xCC\x8BL\x98^(&R)", IDM_RECORDS, nullptr, 0}, // 対戦の記録(&R)
    {"\x8B\xEA\x8E\xE8\x82\xC8\x83L\x81[(&K)", IDM_WEAK_KEYS, nullptr, 0}, // 苦手なキー(&K)
    {"\x8B\xEA\x8E\xE8\x93\xC1\x8CP(&T)", IDM_DRILL, nullptr, 0}, // 苦手特訓(&T)
};

template <typename T, int32_t N>
constexpr int32_t countOf(const T (&)[N]) {
    return N;
}

// The three settings menus come first: the pop-up shows exactly these.
constexpr int32_t SETTINGS_MENU_COUNT = 3;

const PlatformMenuItem BAR_ITEMS[] = {
    {"\x83\x81\x83" "C\x83\x93\x83\x81\x83j\x83\x85\x81[(&M)", 0, MAIN_ITEMS, countOf(MAIN_ITEMS)}, // メインメニュー(&M)
    {"\x83" "A\x83N\x83V\x83\x87\x83\x93(&A)", 0, ACTION_ITEMS, countOf(ACTION_ITEMS)}, // アクション(&A)
    {"\x93\xEF\x88\xD5\x93x(&D)", 0, DIFFICULTY_ITEMS, countOf(DIFFICULTY_ITEMS)}, // 難易度(&D)
    {"\x8BL\x98^(&R)", 0, RECORDS_ITEMS, countOf(RECORDS_ITEMS)}, // 記録(&R)
};

const PlatformMenu MENU_NAME = {BAR_ITEMS, countOf(BAR_ITEMS)};

const PlatformMenuItem POPUP_ITEMS[] = {
    {"\x83_\x83~\x81[", 0, BAR_ITEMS, SETTINGS_MENU_COUNT}, // ダミー
};

const PlatformMenu MYPOPUP = {POPUP_ITEMS, 1};

const PlatformMenu RECORDSPOPUP = {&BAR_ITEMS[SETTINGS_MENU_COUNT], 1};

} // namespace

const PlatformMenu* resourceMenu(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, "MENU_NAME") == 0) {
        return &MENU_NAME;
    }
    if (std::strcmp(name, "MYPOPUP") == 0) {
        return &MYPOPUP;
    }
    if (std::strcmp(name, "RECORDSPOPUP") == 0) {
        return &RECORDSPOPUP;
    }
    return nullptr;
}
