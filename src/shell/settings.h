#pragma once
// The player's settings, held in memory only: two option flags and the
// difficulty. Every start begins with both options on and normal difficulty.
// A leaf unit: sound, battle and scenes read it, and it includes nothing.

#include <cstdint>

constexpr int32_t OPTION_BLINK = 0;
constexpr int32_t OPTION_SOUND = 1;

constexpr int32_t DIFFICULTY_HARD = 0;
constexpr int32_t DIFFICULTY_NORMAL = 1;
constexpr int32_t DIFFICULTY_EASY = 2;

// For index 0 or 1 the flag flips; any other index changes nothing.
void toggleOption(int32_t index);
// The flag for index 0 or 1, -1 for any other index.
int32_t optionFlag(int32_t index);
// 0 hard (600, 14), 2 easy (1400, 6), anything else normal (1000, 10).
void setDifficulty(int32_t level);
int32_t difficultyTimeDivisor();
int32_t difficultyDamageMultiplier();
// Back to the start values (tests).
void settingsReset();
