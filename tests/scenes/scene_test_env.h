#pragma once
// Shared setup of the scene tests: a fresh temporary working directory with
// the scene fixture's data files, and every process-wide state back to a
// fresh start (headless backend, settings, kana table, wipe, scenes).

#include "graphics/screen.h"
#include "platform/headless/headless.h"
#include "scenes/event.h"
#include "scenes/scene_flow.h"
#include "scenes/select.h"
#include "scenes/title.h"
#include "shell/input.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "shell/window.h"
#include "support/scene_fixture.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"

#include <gtest/gtest.h>

#include <memory>

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::make_unique<TempDir>();
        resetAll();
        data = sceneFixtureDefault();
    }
    void TearDown() override {
        resetAll();
        dir.reset();
    }
    static void resetAll() {
        sceneReset();
        closeTitle();
        closeSelect();
        closeEvent();
        headlessReset();
        shellReset();
        settingsReset();
        kanaTableReset();
        wipeReset();
        selectResetBlink();
        eventResetNames();
        randomSeed(1);
        takeInputCode();
    }
    bool writeData() { return sceneFixtureWrite(data); }
    bool writeProgressByte(int value) {
        return dir->write("sa", std::string(1, static_cast<char>(value)));
    }

    std::unique_ptr<TempDir> dir;
    BattleFixture data;
};
