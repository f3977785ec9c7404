// The window's size steps: which whole multiple of the first size Ctrl with
// + or - goes to, from the window's size and the room on its display.
#include "platform/common/window_steps.h"

#include <algorithm>
#include <climits>

int32_t windowStepsFitting(const WindowStepSizes& sizes) {
    if (sizes.roomWidth <= 0 || sizes.roomHeight <= 0 || sizes.unitWidth <= 0 || sizes.unitHeight <= 0) {
        return INT32_MAX;
    }
    return std::min(sizes.roomWidth / sizes.unitWidth, sizes.roomHeight / sizes.unitHeight);
}

int32_t windowStepNext(const WindowStepSizes& sizes, int32_t direction) {
    if (sizes.unitWidth <= 0 || sizes.unitHeight <= 0 || sizes.width <= 0 || sizes.height <= 0 || direction == 0) {
        return 0;
    }
    // The picture's best fit is the smaller of the two ratios; `whole` is
    // its whole part, and `exact` says the fit is that whole step itself.
    const int32_t whole = std::min(sizes.width / sizes.unitWidth, sizes.height / sizes.unitHeight);
    const bool exact = whole > 0 && (sizes.width == whole * sizes.unitWidth || sizes.height == whole * sizes.unitHeight);
    const int32_t fitting = windowStepsFitting(sizes);
    if (direction > 0) {
        // A larger step that does not fit is no step at all: clamping it to
        // the largest that fits could make the window smaller.
        const int32_t next = whole + 1;
        return next <= fitting ? next : 0;
    }
    int32_t next = exact ? whole - 1 : whole;
    if (fitting >= 1) {
        next = std::min(next, fitting);
    }
    return next >= 1 ? next : 0;
}
