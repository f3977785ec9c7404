#pragma once
// Event scenes: a script of "ta" played on a screen of its own, with a
// background, two faces, speech balloons, free texts and music. The scene
// waits 2 seconds after it becomes visible, shows its first line by itself,
// and then each Enter shows the next. Scripts leave two names behind for
// what follows: the next opponent ("#enemy") and the player ("#me").

#include "graphics/surface.h"

#include <cstdint>

constexpr int32_t EVENT_NAME_SIZE = 256; // NUL included
constexpr uint32_t EVENT_OPENING_PAUSE = 2000;

void openEvent(const char* scriptName);
// Restarts the opening pause while the scene has not started.
void restartEventClock();
// 1 while the scene goes on, 0 when an Enter has reached the end of the script.
int eventTick(int32_t code);
// The last names any script set; empty at program start.
const char* eventEnemyName();
const char* eventPlayerName();
// Null while no scene is open.
Surface* eventScreen();
// Releases the scene; the music plays on and the names stay.
void closeEvent();

// Lays out text in lines of at most `limit` bytes (never splitting a two-byte
// character; '_' after a character ends the line and is not shown) and draws
// up to five of them 23 pixels apart at (x, y) on the event screen in its
// current text colour.
void drawDialogue(const char* text, int32_t x, int32_t y, int32_t limit);
// The same layout without drawing: the lines (at most five, each at most
// 255 bytes) into `lines`, and their count.
constexpr int32_t EVENT_DIALOGUE_LINES = 5;
int32_t layoutDialogue(const char* text, int32_t limit, char lines[EVENT_DIALOGUE_LINES][EVENT_NAME_SIZE]);

// For tests and tools: whether a scene is open, whether it has started, and
// the names back to empty.
int eventIsOpen();
int eventStarted();
void eventResetNames();
