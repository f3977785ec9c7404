#pragma once
// The whole steps of the window's size that Ctrl with + and - move through,
// for every desktop: the first step is the window's first size (the picture
// at 1x with whatever the backend keeps beside it, such as a bar), and the
// others are two, three, ... times that. Ctrl and + goes only to a step
// larger than the picture shown, Ctrl and - only to one smaller, so neither
// ever does the opposite of what the player asked; where no such step fits
// the display, the window stays as it is.

#include <cstdint>

struct WindowStepSizes {
    // The window's area for the picture now (its client area), and the first step.
    int32_t width = 0;
    int32_t height = 0;
    int32_t unitWidth = 0;
    int32_t unitHeight = 0;
    // The largest such area the display's free space leaves with the window's
    // frame around it; 0 or less when the display does not tell.
    int32_t roomWidth = 0;
    int32_t roomHeight = 0;
};

// The largest whole step that fits the room: 0 when not even the first does,
// INT32_MAX when the room is not known.
int32_t windowStepsFitting(const WindowStepSizes& sizes);

// The step Ctrl and + (direction 1) or Ctrl and - (direction -1) takes the
// window to, as a multiple of the first step; 0 when it stays as it is.
//  +: the next whole step above the picture's best fit in the window, when
//     it fits the room.
//  -: the largest whole step below that fit (no larger than the room holds);
//     a window at the first step or smaller has none.
int32_t windowStepNext(const WindowStepSizes& sizes, int32_t direction);
