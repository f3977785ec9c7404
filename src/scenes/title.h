#pragma once
// The title menu: the title picture with its darkened menu area, two entries
// (story, training) or four once the story is far enough (extras, staff
// mode), the arrow cursor, the title music and a hidden key sequence.

#include "graphics/surface.h"

#include <cstdint>

constexpr int32_t TITLE_STORY = 0;
constexpr int32_t TITLE_TRAINING = 1;
constexpr int32_t TITLE_EXTRAS = 2;
constexpr int32_t TITLE_STAFF = 3;

// The progress from which extras and staff mode are offered.
constexpr int32_t TITLE_FULL_MENU_PROGRESS = 6;

void openTitle();
// 1 while the menu stays, 0 once Enter has chosen an entry.
int titleTick(int32_t code);
int32_t titleChoice();
// Null while the title is closed.
Surface* titleScreen();
// Releases the surfaces, the font and both streams; the music plays on.
void closeTitle();

// 1 while the title is open (the scene flow's tests look at what it holds).
int titleIsOpen();
// How many entries the open menu offers (2 or 4; 0 when closed).
int32_t titleEntryCount();
