// The player's settings: start values, flipping the two options, and the
// difficulty levels with their time divisor and damage multiplier.

#include "shell/settings.h"

#include <gtest/gtest.h>

namespace {

// The settings outlive a single test, so they are reset on both sides of each one, and no test
// depends on which ran before it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { settingsReset(); }
    void TearDown() override { settingsReset(); }
};

TEST_F(SettingsTest, StartValues) {
    EXPECT_EQ(optionFlag(OPTION_BLINK), 1);
    EXPECT_EQ(optionFlag(OPTION_SOUND), 1);
    EXPECT_EQ(difficultyTimeDivisor(), 1000);
    EXPECT_EQ(difficultyDamageMultiplier(), 10);
}

TEST_F(SettingsTest, TogglingFlipsOneFlag) {
    toggleOption(OPTION_BLINK);
    EXPECT_EQ(optionFlag(OPTION_BLINK), 0);
    EXPECT_EQ(optionFlag(OPTION_SOUND), 1);
    toggleOption(OPTION_BLINK);
    EXPECT_EQ(optionFlag(OPTION_BLINK), 1);
    toggleOption(OPTION_SOUND);
    EXPECT_EQ(optionFlag(OPTION_SOUND), 0);
    EXPECT_EQ(optionFlag(OPTION_BLINK), 1);
}

TEST_F(SettingsTest, OtherIndexesAreNoOption) {
    // Both neighbours of the valid indexes and the extremes of the type are tried. The flag checks
    // after the loop show that none of these toggles changed a real option.
    for (int32_t index : {-1, 2, 3, 100, INT32_MIN, INT32_MAX}) {
        toggleOption(index);
        EXPECT_EQ(optionFlag(index), -1) << index;
    }
    EXPECT_EQ(optionFlag(OPTION_BLINK), 1);
    EXPECT_EQ(optionFlag(OPTION_SOUND), 1);
}

TEST_F(SettingsTest, DifficultyLevels) {
    struct Case {
        int32_t level;
        int32_t divisor;
        int32_t multiplier;
    };
    // The last three levels expect the same figures as DIFFICULTY_NORMAL.
    const Case cases[] = {
        {DIFFICULTY_HARD, 600, 14}, {DIFFICULTY_EASY, 1400, 6}, {DIFFICULTY_NORMAL, 1000, 10},
        {7, 1000, 10},              {-1, 1000, 10},             {3, 1000, 10},
    };
    for (const Case& c : cases) {
        // The level set first always has other figures than the one tested, so a call that did
        // nothing would fail. Level 7, for example, starts from 600 and 14 and must arrive at 1000
        // and 10.
        setDifficulty(DIFFICULTY_HARD == c.level ? DIFFICULTY_EASY : DIFFICULTY_HARD); // start elsewhere
        setDifficulty(c.level);
        EXPECT_EQ(difficultyTimeDivisor(), c.divisor) << c.level;
        EXPECT_EQ(difficultyDamageMultiplier(), c.multiplier) << c.level;
    }
}

TEST_F(SettingsTest, ResetRestoresTheStartValues) {
    // Everything is moved off its start value first, so the reset has something to undo.
    toggleOption(OPTION_BLINK);
    toggleOption(OPTION_SOUND);
    setDifficulty(DIFFICULTY_HARD);
    settingsReset();
    EXPECT_EQ(optionFlag(OPTION_BLINK), 1);
    EXPECT_EQ(optionFlag(OPTION_SOUND), 1);
    EXPECT_EQ(difficultyTimeDivisor(), 1000);
    EXPECT_EQ(difficultyDamageMultiplier(), 10);
}

} // namespace
