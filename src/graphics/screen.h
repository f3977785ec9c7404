#pragma once
// Presenting at once, and the timed wipe that carries one surface's picture
// onto another in bands, one step per tick of timer 1 (50 ms).

#include "graphics/surface.h"

#include <cstdint>

constexpr int32_t WIPE_TIMER_ID = 1;
constexpr uint32_t WIPE_TIMER_PERIOD = 50;

// Repaints the window now from the current screen.
void screenPresent();
void wipeStart(Surface* source, Surface* target);
// 1 when a band step was drawn, 0 otherwise (the tick after the last step finishes).
int wipeStep();
// 1 when a running wipe was completed, 0 when none was running.
int wipeFinish();
int wipeActive();
// Forgets any wipe without drawing or touching the timer (tests start from here).
void wipeReset();
