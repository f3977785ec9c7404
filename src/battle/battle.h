#pragma once
// The rules of one fight, without drawing: the player (side 0) types words of
// the opponent (side 1) against a shrinking time allowance; a finished word
// hits the opponent, a word whose time runs out hits the player, and three
// perfect words in a row hit twice. The battle scene ticks it once a frame.

#include "battle/fighter.h"
#include "battle/key_tally.h"
#include "typing/typing_matcher.h"
#include "typing/word_list.h"

#include <cstdint>

// Results of battleTick.
constexpr int BATTLE_NOTHING = -1;      // no key this frame
constexpr int BATTLE_ACCEPTED = 0;      // key accepted, the word goes on
constexpr int BATTLE_MISS = 1;
constexpr int BATTLE_HIT = 2;           // word finished: the opponent is hit
constexpr int BATTLE_TIME_OUT = 3;      // time ran out: the player is hit
constexpr int BATTLE_SPECIAL = 4;       // third perfect word in a row: the opponent is hit twice
constexpr int BATTLE_WON = 5;
constexpr int BATTLE_LOST = 6;

// Redraw flags.
constexpr int32_t BATTLE_REDRAW_HIT_POINTS = 0;
constexpr int32_t BATTLE_REDRAW_TIME_BAR = 1;
constexpr int32_t BATTLE_REDRAW_TEXTS = 2;
constexpr int32_t BATTLE_REDRAW_COUNT = 3;

constexpr int32_t BATTLE_PLAYER = 0;
constexpr int32_t BATTLE_OPPONENT = 1;

// How the player typed in one fight. Keys are the input codes handed to the
// battle while a word was up; the typing time runs from each word's first key
// to its last, so the pauses between words and the animations do not count.
struct BattleFigures {
    int32_t keysAccepted;
    int32_t keysMissed;      // every wrong key (a run of them is one miss of the rules, but many keys)
    int32_t wordsFinished;
    int32_t longestRun;      // most words finished in a row without a wrong key
    int32_t currentRun;
    int32_t timedKeys;       // accepted keys after their word's first key: the keys the typing time covers
    uint32_t typingMilliseconds;
    int32_t wordKeys;        // keys typed into the current word
    int32_t wordClean;       // 1 while the current word has had no wrong key
    uint32_t lastKeyTime;    // clock of the current word's last key
    // Per key the guide asked for and per kana unit: units typed to their end
    // and accepted keys, and misses (a run of wrong keys is one, as the rules count).
    KeyTally keys;
};

struct Battle {
    FighterProfile profiles[2]; // the player's also carries the current word's time
    uint32_t wordStart;         // clock when the current word was chosen
    TypingMatcher* matcher;     // owned; null before the first word, or for a word that cannot be typed
    WordList* displayTexts;     // owned
    WordList* readings;         // owned; index i belongs to display text i
    int32_t redraw[BATTLE_REDRAW_COUNT];
    int32_t wordCount;          // 0..1000
    int32_t perfectStreak;
    int32_t wordMissed;
    int32_t wordActive;         // 0 makes the next tick choose a word
    int32_t changed;            // something visible changed since the scene last looked
    BattleFigures figures;
};

// Both names are members of "ta". Null when memory runs out.
Battle* battleCreate(const char* playerFile, const char* opponentFile);
// Words that stand in for the opponent's own (the drill's, the player's own
// words): `count` display texts and readings, Shift-JIS, copied.
struct BattleWords {
    int32_t count;
    const char* const* displayTexts;
    const char* const* readings;
};
// As battleCreate, with the given words (at most 1000 are taken) in place of
// the opponent file's word lines; null words are the opponent's own.
Battle* battleCreateWithWords(const char* playerFile, const char* opponentFile, const BattleWords* words);
// Chooses the next word at random and gives it its time allowance. An
// opponent without words (or a word whose matcher cannot be made) gives an
// empty word with no time: it cannot be typed, and the opponent hits.
void battleNewWord(Battle* battle);
// One frame with its input code (0: no key); a BATTLE_ result.
int battleTick(Battle* battle, int32_t code);
// The damage side s suffers from one hit by the other side.
int32_t battleDamageTo(const Battle* battle, int32_t side);
// The changed flag; taking it clears it.
int battleTakeChanged(Battle* battle);
int battleNeedsRedraw(const Battle* battle, int32_t flag);
void battleClearRedraw(Battle* battle, int32_t flag);

int32_t battleHitPoints(const Battle* battle, int32_t side);
int32_t battleTimeLeft(const Battle* battle);
// The current word and the romaji still to type; empty when there is none.
const char* battleDisplayText(const Battle* battle);
const char* battleGuideText(const Battle* battle);
// Member names of "ga" ("name" field; picture of pose 0..6) and of "wa"
// ("midi" of the opponent); null for a side or pose out of range.
const char* battleNamePlate(const Battle* battle, int32_t side);
const char* battlePicture(const Battle* battle, int32_t side, int32_t pose);
const char* battleMusic(const Battle* battle);
int32_t battleOpponentNumber(const Battle* battle);
// The opponent's "perfect" script when it is set and the player lost no hit
// point, else its "next" script.
const char* battleNextScript(const Battle* battle);
// The figures so far; null without a battle.
const BattleFigures* battleFigures(const Battle* battle);
// Accepted keys a minute over the typing time, rounded; 0 before any time.
int32_t figuresKeysPerMinute(const BattleFigures* figures);
// Accepted keys of all keys, in tenths of a percent rounded down (985 is
// 98.5 %); 0 before any key.
int32_t figuresAccuracyTenths(const BattleFigures* figures);
void battleDestroy(Battle* battle);
