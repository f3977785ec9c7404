#pragma once
// A window on the headless backend with a recording frame tick in place of the
// scene flow: every tick's request, the input code it took, and the clock.

#include "graphics/screen.h"
#include "graphics/surface.h"
#include "platform/headless/headless.h"
#include "scenes/scene_flow.h"
#include "shell/input.h"
#include "shell/menus.h"
#include "shell/settings.h"
#include "shell/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct TickRecord {
    int32_t request;
    int32_t code;
    uint32_t clock;
    bool fullScreen; // the backend's full-screen state when the tick ran
    bool operator==(const TickRecord& o) const {
        return request == o.request && code == o.code && clock == o.clock;
    }
};

inline std::ostream& operator<<(std::ostream& os, const TickRecord& t) {
    return os << "{" << t.request << ", " << t.code << ", " << t.clock << "}";
}

struct ShellFixture : ::testing::Test {
    static inline std::vector<TickRecord> ticks;
    static inline Surface* screen = nullptr;
    // Runs inside each tick after it is recorded (a test may push events from it).
    static inline std::function<void()> duringTick;

    static void recordTick(int32_t request) {
        ticks.push_back({request, takeInputCode(), platformMilliseconds(), headlessFullScreen()});
        if (duringTick) {
            duringTick();
        }
    }
    static Surface* currentTestScreen() { return screen; }

    void SetUp() override {
        headlessReset();
        settingsReset();
        menusReset();
        shellReset();
        wipeReset();
        takeInputCode();
        ticks.clear();
        duringTick = nullptr;
        screen = nullptr;
        ShellHooks hooks{recordTick, currentTestScreen};
        shellSetHooks(&hooks);
    }
    void TearDown() override {
        duringTick = nullptr;
        shellReset();
        wipeReset();
        surfaceDestroy(screen);
        screen = nullptr;
    }

    static PlatformEvent event(PlatformEventType type, int32_t key = 0) {
        PlatformEvent e;
        e.type = type;
        e.key = key;
        return e;
    }
    static void push(PlatformEventType type, int32_t key = 0) { headlessPushEvent(event(type, key)); }

    // Delivers every waiting event without ticking.
    static void pump() {
        int32_t code = 0;
        while (platformEventWaiting() == 1 && platformDispatchEvent(&code) == 1) {
        }
    }

    // The bar's marks for 102..107, in that order.
    static std::vector<int> barMarks() {
        std::vector<int> marks;
        for (int32_t command = IDM_BLINK; command <= IDM_FULLSCREEN; ++command) {
            marks.push_back(platformMenuItemChecked(command));
        }
        return marks;
    }
};
