#pragma once
// Whether a kana table file is one the game can be played with, checked
// before the game starts: read with the game's own record reader, every line
// a unit of Japanese characters with spellings that can be typed (lower-case,
// ending in the kana's vowel), no unit twice, and every kana that Japanese
// words are made of present. A table cut short, random bytes or a flipped bit
// would otherwise start a game in which some keys are never accepted.

#include <cstdint>

struct KanaTableDamage {
    int32_t line;   // the line the damage was found on (1 for the first), 0 for the file as a whole
    char what[160]; // what is wrong, in words for the player
};

// 1 when the file holds a plausible table; 0 when not, with what is wrong in
// *damage (which may be null).
int kanaTableCheck(const char* fileName, KanaTableDamage* damage);
