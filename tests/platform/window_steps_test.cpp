// The window's size steps under Ctrl with + and -: a larger step only when
// it fits the display, a smaller one only when there is one below the
// picture, so that + never shrinks the window and - never grows it.
#include "platform/common/window_steps.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct StepCase {
    const char* what;
    int32_t width, height;         // the window's area for the picture
    int32_t unitWidth, unitHeight; // its first step
    int32_t roomWidth, roomHeight; // what the display leaves it (0: not known)
    int32_t direction;
    int32_t expected; // the step it goes to, 0 when it stays
};

// Windows' client area steps by 640 x 480; a 1280 x 1024 display leaves
// about 1264 x 925 for it under a caption, a menu bar and the taskbar, a
// 1920 x 1080 one about 1904 x 1000. The SDL window steps by the picture
// with its bar strip, 640 x 502, and an X server without a window manager
// leaves it the whole display.
const StepCase CASES[] = {
    {"dragged between steps, the next does not fit", 900, 800, 640, 480, 1264, 925, 1, 0},
    {"dragged between steps, the next fits", 900, 800, 640, 480, 1904, 1000, 1, 2},
    {"dragged past the largest that fits", 1300, 1000, 640, 480, 1904, 1010, 1, 0},
    {"at the largest step that fits", 1280, 960, 640, 480, 1904, 1000, 1, 0},
    {"at the first step, no room for the second", 640, 480, 640, 480, 1264, 925, 1, 0},
    {"at the first step", 640, 480, 640, 480, 1904, 1000, 1, 2},
    {"wide, the picture at its first step", 1300, 500, 640, 480, 1904, 1000, 1, 2},
    {"smaller than the first step", 400, 300, 640, 480, 1264, 925, 1, 1},
    {"a display too small for the first step", 400, 300, 640, 480, 600, 400, 1, 0},
    {"a display that does not tell its room", 2000, 1500, 640, 480, 0, 0, 1, 4},
    {"SDL, dragged past the second step", 1280, 1020, 640, 502, 1280, 1024, 1, 0},
    {"SDL, dragged between the first two", 900, 800, 640, 502, 1280, 1024, 1, 2},

    {"at the second step", 1280, 960, 640, 480, 1904, 1000, -1, 1},
    {"tall, the fit at the second step", 1280, 1200, 640, 480, 1904, 1300, -1, 1},
    {"between steps, to the lower one", 900, 800, 640, 480, 1264, 925, -1, 1},
    {"past the largest that fits, to it", 1300, 1000, 640, 480, 1904, 1010, -1, 2},
    {"a little over the first step, to it", 700, 520, 640, 480, 1264, 925, -1, 1},
    {"at the first step", 640, 480, 640, 480, 1264, 925, -1, 0},
    {"smaller than the first step", 600, 450, 640, 480, 1264, 925, -1, 0},
    {"as wide as the first step but lower", 640, 300, 640, 480, 1264, 925, -1, 0},
    {"larger than the display now holds", 1920, 1440, 640, 480, 1264, 925, -1, 1},
    {"SDL, the fit at the second step", 1280, 1020, 640, 502, 1280, 1024, -1, 1},
};

TEST(WindowSteps, PlusNeverShrinksAndMinusNeverGrows) {
    for (const StepCase& c : CASES) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.direction > 0 ? "Ctrl and +" : "Ctrl and -");
        WindowStepSizes sizes{c.width, c.height, c.unitWidth, c.unitHeight, c.roomWidth, c.roomHeight};
        const int32_t step = windowStepNext(sizes, c.direction);
        EXPECT_EQ(step, c.expected);
        if (step != 0) {
            const int64_t before = int64_t(c.width) * c.height;
            const int64_t after = int64_t(step) * c.unitWidth * step * c.unitHeight;
            EXPECT_TRUE(c.direction > 0 ? after > before : after < before);
        }
    }
}

TEST(WindowSteps, TheRoomHoldsWholeSteps) {
    const struct {
        int32_t roomWidth, roomHeight;
        int32_t expected;
    } cases[] = {
        {1264, 925, 1}, {1904, 1000, 2}, {1904, 959, 1}, {1280, 1024, 2}, {600, 480, 0}, {0, 0, INT32_MAX}, {-1, 900, INT32_MAX},
    };
    for (const auto& c : cases) {
        WindowStepSizes sizes{640, 480, 640, 480, c.roomWidth, c.roomHeight};
        EXPECT_EQ(windowStepsFitting(sizes), c.expected) << c.roomWidth << " x " << c.roomHeight;
    }
}

} // namespace
