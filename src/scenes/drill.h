#pragma once
// 苦手特訓, the drill on the player's weak units: a training fight whose
// words are drawn from the words of every opponent the records have met,
// favouring the words whose readings hold the units the player misses most.
//
// How a word is weighted: every word starts at DRILL_BASE_WEIGHT; each time
// a unit the player has missed (over all recorded fights) appears in its
// reading, the unit's miss rate in tenths of a percent is added (a unit missed
// once in four tries adds 250). The battle's word list is then filled with
// DRILL_SLOTS draws by those weights, so that its even choice of a word
// follows them. The opponent shown is the one of the latest recorded fight.

#include "battle/battle.h"
#include "battle/key_tally.h"
#include "scenes/records.h"

#include <cstdint>

constexpr int32_t DRILL_BASE_WEIGHT = 100;
constexpr int32_t DRILL_SLOTS = 1000;
constexpr int32_t DRILL_POOL_LIMIT = 8000; // candidate words kept, over all opponents
constexpr int64_t DRILL_WEIGHT_LIMIT = 1000000;

// A word's weight for the counts of `tally`.
int64_t drillWordWeight(const char* reading, const KeyTally* tally);
// The index that a 30-bit random value r (0 .. 2^30 - 1) picks among `count`
// weights (at most DRILL_POOL_LIMIT are looked at), each in proportion to
// its weight; -1 when every weight is 0.
int32_t drillPick(const int64_t* weights, int32_t count, uint32_t r);
// Gathers the candidate words of the book's opponents and fills the drill's
// word list: 1 when there are words, else 0 (the drill then holds none).
int drillBuild(const RecordBook* book);
// The candidate words and their weights after drillBuild (for tests).
int32_t drillPoolCount();
const char* drillPoolReading(int32_t i);
int64_t drillPoolWeight(int32_t i);
// The drill's words (DRILL_SLOTS draws, or none) and its opponent file.
BattleWords drillWords();
const char* drillOpponent();

// The menu item: when the game shows the title or a character list and
// there are records to drill on, the drill is made ready for the scene flow,
// which starts it on its next tick; otherwise the player is told why not.
void drillRequest();
int drillPending();
// The scene flow has started the drill's fight (or given it up).
void drillTaken();
void drillReset();
