#pragma once
// The character select: a list of characters read from a member of "ta",
// and for the selected one a portrait that blinks now and then, four bars
// and three lines of text. Up and Down move (wrapping), Enter chooses.

#include "graphics/surface.h"

#include <cstdint>

constexpr int32_t SELECT_TEXT_SIZE = 128; // NUL included
// List modes: every entry, or as many as the stored progress allows.
constexpr int32_t SELECT_MODE_ALL = 0;
constexpr int32_t SELECT_MODE_STORY = 1;  // at most progress + 1 entries
constexpr int32_t SELECT_MODE_EXTRAS = 2; // at most progress - 2 entries (at least the first)

void openSelect(const char* listName, int32_t mode, const char* musicMember);
// 1 while browsing, 0 once Enter has chosen an entry.
int selectTick(int32_t code);
// Fields 3 and 2 of the selected entry; empty when there is none.
const char* selectedEventName();
const char* selectedCharacterFile();
// Null while the scene is closed.
Surface* selectScreen();
void closeSelect();

// For tests and tools: whether the scene is open, the entries it offers, the
// selection, an entry's display name, and whether the eyes are closed now.
int selectIsOpen();
int32_t selectEntryCount();
int32_t selectSelection();
const char* selectEntryName(int32_t index);
// The list line of an entry as drawn: marker and name, at most 99 bytes
// (valid until the next call).
const char* selectListText(int32_t index);
int selectEyesClosed();
// Back to the start values of the blink (closed 0, interval 0, clock 0).
void selectResetBlink();
