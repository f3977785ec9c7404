// The player's settings: the blink and sound option flags and the two
// difficulty values the battle reads at every use. Held in memory only; every
// start begins with both options on and normal difficulty.

#include "shell/settings.h"

namespace {

constexpr int32_t OPTION_COUNT = 2;

int32_t optionFlags[OPTION_COUNT] = {1, 1};
int32_t timeDivisor = 1000;
int32_t damageMultiplier = 10;

} // namespace

void toggleOption(int32_t index) {
    if (index < 0 || index >= OPTION_COUNT) {
        return;
    }
    optionFlags[index] = optionFlags[index] == 1 ? 0 : 1;
}

int32_t optionFlag(int32_t index) {
    if (index < 0 || index >= OPTION_COUNT) {
        return -1;
    }
    return optionFlags[index];
}

void setDifficulty(int32_t level) {
    switch (level) {
    case DIFFICULTY_HARD:
        timeDivisor = 600;
        damageMultiplier = 14;
        break;
    case DIFFICULTY_EASY:
        timeDivisor = 1400;
        damageMultiplier = 6;
        break;
    default:
        timeDivisor = 1000;
        damageMultiplier = 10;
        break;
    }
}

int32_t difficultyTimeDivisor() {
    return timeDivisor;
}

int32_t difficultyDamageMultiplier() {
    return damageMultiplier;
}

void settingsReset() {
    optionFlags[OPTION_BLINK] = 1;
    optionFlags[OPTION_SOUND] = 1;
    setDifficulty(DIFFICULTY_NORMAL);
}
