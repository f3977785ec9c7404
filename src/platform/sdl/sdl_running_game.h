#pragma once
// The game's window marked with its working folder, so that a second game
// started in the same folder can find it and bring it to the front.

#include <SDL2/SDL.h>

// Marks the window with the working folder (X11; elsewhere nothing).
void sdlMarkRunningGame(SDL_Window* window);
