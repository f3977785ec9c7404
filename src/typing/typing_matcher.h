#pragma once
// The state of typing one word: which romaji spellings are still possible for
// the kana unit at the current position, the misses, and the guide (the romaji
// still to type).

#include <cstdint>

struct TypingMatcher {
    char* displayText;
    char* reading;
    char* guide;
    int32_t guideCapacity;
    int32_t position;
    int32_t misses;
    int32_t missRun;
    char candidateSpellings[10][10];
    char candidatePieces[10][10];
    int32_t typed;
    int32_t candidateCount;
};

TypingMatcher* typingMatcherCreate(const char* displayText, const char* reading);
void typingMatcherReset(TypingMatcher* matcher);
// -1 miss; 1 accepted, word goes on; 0 accepted and the word is finished.
int typingMatcherKey(TypingMatcher* matcher, int key);
const char* typingMatcherDisplayText(const TypingMatcher* matcher);
const char* typingMatcherReading(const TypingMatcher* matcher);
const char* typingMatcherGuide(const TypingMatcher* matcher);
int32_t typingMatcherMisses(const TypingMatcher* matcher);
void typingMatcherDestroy(TypingMatcher* matcher);
