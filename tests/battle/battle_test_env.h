#pragma once
// What every battle test starts from: a fresh headless backend, settings and
// kana table, a temporary working directory with the fixture data, and a
// window whose paint handler shows one surface (as the game's window shows
// the current screen).

#include "graphics/surface.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "support/battle_fixture.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"

#include <gtest/gtest.h>

#include <memory>

inline Surface*& battleTestShownSurface() {
    static Surface* shown = nullptr;
    return shown;
}

inline int battleTestWindowProc(const PlatformEvent& event) {
    if (event.type == PLATFORM_EVENT_PAINT) {
        Surface* shown = battleTestShownSurface();
        if (shown != nullptr) {
            platformPresent(shown->pixels, shown->width, shown->height, shown->stride * 3);
        }
    }
    return 1;
}

class BattleTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        headlessReset();
        settingsReset();
        kanaTableReset();
        battleTestShownSurface() = nullptr;
        dir = std::make_unique<TempDir>();
        data = battleFixtureDefault();
        headlessSetClock(10000);
        headlessSetCalendarSeconds(1234567);
    }

    void TearDown() override {
        battleTestShownSurface() = nullptr;
        if (platformCreated) {
            platformDestroyWindow();
        }
        kanaTableReset();
        dir.reset();
        headlessReset();
    }

    // Writes the data set and loads its kana table.
    void writeData() {
        ASSERT_TRUE(data.write());
        kanaTableReset();
        ASSERT_EQ(kanaTableLoad(), 1);
    }

    void openWindow() {
        PlatformWindowDesc desc;
        desc.title = "battle test";
        desc.iconRgba = nullptr;
        desc.menuBar = nullptr;
        desc.proc = battleTestWindowProc;
        ASSERT_EQ(platformCreateWindow(desc), 1);
        platformCreated = true;
    }

    std::unique_ptr<TempDir> dir;
    BattleFixture data;
    bool platformCreated = false;
};
