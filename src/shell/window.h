#pragma once
// The game window: its procedure, the frame loop that ticks the scene flow
// after every event and on every idle pass, and the whole program from start
// to quit.

#include "graphics/surface.h"
#include "platform/platform.h"

#include <cstdint>

// What the window calls in the game: the frame tick and the surface to paint.
// Tests put their own in place; null restores the scene flow's.
struct ShellHooks {
    void (*tick)(int32_t request);
    Surface* (*screen)();
};
void shellSetHooks(const ShellHooks* hooks);

// The window procedure: 1 when the event was handled, 0 for default processing.
int shellWindowProc(const PlatformEvent& event);
// Creates the window with the title, icon and menu bar of the resources; 1 or 0.
int shellCreateWindow();
// Runs until the quit request is fetched; returns its exit code.
int32_t shellRunFrameLoop();
// The whole program: platform, window, frame loop, shutdown. Returns the exit
// code (non-zero when the platform cannot start, with the reason on stderr).
int shellStart();
// Asks the window to close, as the close box does (the exit command).
void shellClose();
// 1 while Alt is held.
int shellAltHeld();
// Back to the start values (tests).
void shellReset();
