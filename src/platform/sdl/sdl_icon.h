#pragma once
// The window's icon at the sizes a desktop shows: the title bar, the task bar
// and the window switcher each take the size they need instead of scaling one.

#include <SDL2/SDL.h>

#include <cstdint>

// Gives the window the 32 x 32 RGBA icon (rows top-down) at 16 to 128 pixels,
// all drawn from it. Where the window system keeps only one picture, the one
// SDL_SetWindowIcon set stays.
void sdlSetWindowIconSizes(SDL_Window* window, const uint8_t* rgba32);
