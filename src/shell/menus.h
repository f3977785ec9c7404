#pragma once
// The menu bar and the right-click pop-up: their commands, check marks that
// always show the settings, and the switch between the window and full screen.

#include <cstdint>

constexpr int32_t IDM_CREDIT = 101;
constexpr int32_t IDM_BLINK = 102;
constexpr int32_t IDM_SOUND = 103;
constexpr int32_t IDM_HARD = 104;
constexpr int32_t IDM_NORMAL = 105;
constexpr int32_t IDM_EASY = 106;
constexpr int32_t IDM_FULLSCREEN = 107;
constexpr int32_t IDM_EXIT = 108;
constexpr int32_t IDM_RECORDS = 109; // the fight records, in a message box
constexpr int32_t IDM_WEAK_KEYS = 121; // 苦手なキー: the weak-keys view in the window
constexpr int32_t IDM_DRILL = 122;     // 苦手特訓: a training fight on the weak units

// Check marks of a new window: both options on, normal difficulty, windowed.
void menuInitialChecks();
// Commands 101..109, 121 and 122: 1 when handled, 0 for any other value (default processing).
int menuCommand(int32_t command);
// The pop-up at (x, y) in game-area coordinates, with marks for the current settings.
void menuShowPopup(int32_t x, int32_t y);
// A key pressed with Alt (a PlatformKey). In full screen the bar is gone, and
// the letter of its 記録 menu opens that menu as a pop-up at the picture's top
// left corner: 1 when it did (the pop-up has closed again), 0 for any other
// key and whenever the game is windowed (the bar then takes the letter).
int menuFullScreenKey(int32_t key);

void toggleFullScreen();
// 1 when the game is now full screen; 0 when the platform refused (the failure
// message has been shown and the window is as it was).
int enterFullScreen();
// Back to the window with its menu bar.
void leaveFullScreen();
// 1 while full screen is on.
int fullScreenOn();
// For the window's teardown: leaves full screen when it is on.
void menuQuitFullScreen();
// The command whose item carries the difficulty mark (104, 105 or 106).
int32_t menuDifficultyItem();
// Back to the start values (tests).
void menusReset();
