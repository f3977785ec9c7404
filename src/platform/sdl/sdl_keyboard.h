#pragma once
// Typed characters of the SDL backend, taken from the key events through the
// keyboard layout rather than from SDL's text input where that can be done
// (X11). An input method the player keeps switched on for Japanese (ibus,
// fcitx, with mozc and the like) takes over text input: it composes kana from
// the romaji keys and shows its own preedit and candidate windows, and the
// game would see no key at all. Key events carry the layout's characters
// ("!" is Shift+1 on one keyboard and Shift+1 on another gives "!" too)
// without passing through any input method.

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

// Before SDL_Init: keeps the X input method of the desktop away from the
// process (the layout's own compose handling stays).
void sdlKeyboardPrepare();
// After the window exists: characters from key events where the video
// driver allows it, SDL's text input elsewhere.
void sdlKeyboardStart();
// The characters an SDL event types (none for most events): the text of a
// text-input event, or the layout's character of a key press.
void sdlKeyboardCharacters(const SDL_Event& event, std::vector<int32_t>* points);
// Takes the next queued event that may carry typed characters, if any.
bool sdlKeyboardTakeTyped(SDL_Event* event);
// Drops the characters typed so far (a menu's letter belongs to the menu).
void sdlKeyboardFlush();
