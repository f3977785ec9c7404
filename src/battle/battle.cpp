// The battle model: two fighter profiles, the opponent's words, the current
// word's matcher and time allowance, hits, the perfect streak and the flags
// that tell the battle scene what to draw again.
//
// Game arithmetic is signed 32-bit and wraps like the original machine words
// (no undefined overflow); the clock part of the time is unsigned.

#include "battle/battle.h"

#include "platform/platform.h"
#include "shell/random.h"
#include "shell/settings.h"

#include <cstdlib>
#include <cstring>

namespace {

// What both fighters hold before their files are read; startProfile puts these in first, so a
// profile is never left with uninitialised figures.
constexpr int32_t BATTLE_START_OFFENSE = 20;
constexpr int32_t BATTLE_START_DEFENSE = 20;
constexpr int32_t BATTLE_START_LIFE = 14;
constexpr int32_t BATTLE_START_SPEED = 20;
constexpr int32_t BATTLE_START_PLAYER_TIME = 20;
constexpr int32_t BATTLE_WORD_LIMIT = 1000;

// The sum is taken in unsigned arithmetic, where wrapping is defined, and then converted back:
// INT32_MAX plus 1 gives INT32_MIN. Plain signed addition would be undefined there, so fight
// figures go through these helpers.
int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// Truncating division; the one quotient that does not fit (INT32_MIN / -1) wraps.
int32_t wrapDiv(int32_t a, int32_t b) { return b == -1 ? wrapSub(0, a) : a / b; }

// Hit points start at ten times life, here 140 for a life of 14. battleNextScript relies on the
// same ratio to recognise a player who has lost nothing, so the factor must stay equal in both
// places.
void startProfile(FighterProfile* profile) {
    fighterProfileClear(profile);
    profile->offense = BATTLE_START_OFFENSE;
    profile->defense = BATTLE_START_DEFENSE;
    profile->life = BATTLE_START_LIFE;
    profile->hitPoints = BATTLE_START_LIFE * 10;
    profile->speed = BATTLE_START_SPEED;
}

// Sets both levels of notice: changed says that something is new, the redraw flags say which
// parts. They are cleared separately, by battleTakeChanged and battleClearRedraw.
void markAllChanged(Battle* battle) {
    battle->changed = 1;
    for (int32_t& flag : battle->redraw) {
        flag = 1;
    }
}

// Guards every index into the two profiles that comes from a caller, and also the 1 - side that
// battleDamageTo uses to find the other fighter.
bool validSide(int32_t side) { return side == BATTLE_PLAYER || side == BATTLE_OPPONENT; }

// A key handed to the current word: the typing time grows by the gap since
// the word's previous key (nothing for its first key).
void countKey(Battle* battle, bool accepted) {
    BattleFigures& f = battle->figures;
    const uint32_t now = platformMilliseconds();
    // wordKeys still holds the count before this key, so 0 means there is no earlier key in this
    // word and lastKeyTime belongs to the word before it.
    if (f.wordKeys > 0) {
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        f.typingMilliseconds += now - f.lastKeyTime;
        if (accepted) {
            // Leaving out the first key makes keys and gaps match. Three accepted keys at 0, 200
            // and 400 ms are 2 timed keys in 400 ms, which is 300 a minute.
            ++f.timedKeys;
        }
    }
    f.lastKeyTime = now;
    ++f.wordKeys;
    if (accepted) {
        ++f.keysAccepted;
    } else {
        ++f.keysMissed;
        // Clearing currentRun is not enough, because the word may still be finished; this flag
        // keeps countWordEnd from adding it to the run.
        f.wordClean = 0;
        f.currentRun = 0;
    }
}

// The current word is over: finished by typing or lost to the clock.
void countWordEnd(Battle* battle, bool finished) {
    BattleFigures& f = battle->figures;
    if (finished) {
        ++f.wordsFinished;
        if (f.wordClean != 0) {
            ++f.currentRun;
            if (f.currentRun > f.longestRun) {
                f.longestRun = f.currentRun;
            }
        }
    } else {
        f.currentRun = 0;
    }
    // Makes the next key count as a first key, so the pause between words is not added to the
    // typing time. The key that ends a word must therefore pass through countKey before this runs.
    f.wordKeys = 0;
    f.wordClean = 1;
}

// The unit the player is on and the key the guide asks for, taken before a
// key goes to the matcher, so that a miss is counted against them.
struct KeyContext {
    // Kept NUL-terminated: the struct starts zeroed and at most KEY_TALLY_UNIT_SIZE - 1 bytes are
    // copied in.
    char unit[KEY_TALLY_UNIT_SIZE];
    int32_t expected;
    int32_t position;
    int32_t misses;
};

// Copies the values instead of keeping pointers, since typingMatcherKey changes the matcher before
// countUnits compares the two states.
KeyContext keyContextOf(const TypingMatcher* matcher) {
    KeyContext context{};
    context.position = matcher->position;
    context.misses = matcher->misses;
    // The cast through unsigned char keeps a byte of 0x80 or more from turning into a negative key
    // code.
    context.expected = static_cast<unsigned char>(matcher->guide != nullptr ? matcher->guide[0] : 0);
    // The first candidate stands for the unit being typed. With no candidate and fewer than two
    // bytes of reading left, the unit stays an empty string.
    if (matcher->candidateCount > 0) {
        std::memcpy(context.unit, matcher->candidatePieces[0], KEY_TALLY_UNIT_SIZE - 1);
    } else if (matcher->reading[context.position] != '\0' && matcher->reading[context.position + 1] != '\0') {
        // A kana the table lacks: the miss goes to that kana alone.
        std::memcpy(context.unit, matcher->reading + context.position, 2);
    }
    return context;
}

// Must run after typingMatcherKey, with the context taken before it: the differences in misses and
// position tell what the key did.
void countUnits(Battle* battle, const KeyContext& before, int32_t code, int result) {
    const TypingMatcher* matcher = battle->matcher;
    KeyTally& tally = battle->figures.keys;
    if (result < 0) {
        // A wrong key that does not raise the matcher's miss count continues a run already
        // tallied, so it adds nothing here, although countKey still counts it.
        if (matcher->misses > before.misses) {
            keyTallyAddUnit(&tally, before.unit, 0, 1);
            keyTallyAddKey(&tally, before.expected, 0, 1);
        }
        return;
    }
    // An accepted key is tallied under the code typed, while a miss goes to the key the guide
    // asked for.
    keyTallyAddKey(&tally, code, 1, 0);
    // The position moves past a unit once it is complete, so 0 means the unit is still being
    // typed. Moving from 4 to 6 takes the two bytes of one kana from the reading. The upper bound
    // leaves room for the NUL.
    const int32_t length = matcher->position - before.position;
    if (length > 0 && length < KEY_TALLY_UNIT_SIZE) {
        char unit[KEY_TALLY_UNIT_SIZE] = {};
        std::memcpy(unit, matcher->reading + before.position, static_cast<size_t>(length));
        keyTallyAddUnit(&tally, unit, 1, 0);
    }
}

// Hit points are not held at 0: 2 points less a hit of 4 leave -2. Tests for a fallen fighter
// therefore compare with <= 0.
void takeHit(Battle* battle, int32_t side) {
    FighterProfile& profile = battle->profiles[side];
    profile.hitPoints = wrapSub(profile.hitPoints, battleDamageTo(battle, side));
}

} // namespace

Battle* battleCreate(const char* playerFile, const char* opponentFile) {
    return battleCreateWithWords(playerFile, opponentFile, nullptr);
}

Battle* battleCreateWithWords(const char* playerFile, const char* opponentFile, const BattleWords* words) {
    // Zeroed memory gives a null matcher, null lists and empty figures, which lets battleDestroy
    // clean up a half-built battle when a list cannot be created.
    auto* battle = static_cast<Battle*>(std::calloc(1, sizeof(Battle)));
    if (battle == nullptr) {
        return nullptr;
    }
    battle->displayTexts = wordListCreate();
    battle->readings = wordListCreate();
    if (battle->displayTexts == nullptr || battle->readings == nullptr) {
        battleDestroy(battle);
        return nullptr;
    }
    // The defaults have to be in place before the files are loaded, as startProfile clears the
    // whole profile and would wipe out loaded values.
    startProfile(&battle->profiles[BATTLE_PLAYER]);
    startProfile(&battle->profiles[BATTLE_OPPONENT]);
    battle->profiles[BATTLE_PLAYER].time = BATTLE_START_PLAYER_TIME;

    loadFighterFile(playerFile, &battle->profiles[BATTLE_PLAYER], nullptr);
    if (words == nullptr) {
        FighterWordTarget target{battle->displayTexts, battle->readings, 0};
        loadFighterFile(opponentFile, &battle->profiles[BATTLE_OPPONENT], &target);
        battle->wordCount = target.count;
    } else {
        // The opponent's file is still needed for the profile; the null target means that its
        // words have nowhere to go.
        loadFighterFile(opponentFile, &battle->profiles[BATTLE_OPPONENT], nullptr);
        // Pairs with a missing text or reading are skipped without using up the limit, because it
        // is checked against wordCount and not against i.
        for (int32_t i = 0; i < words->count && battle->wordCount < BATTLE_WORD_LIMIT; ++i) {
            const char* text = words->displayTexts != nullptr ? words->displayTexts[i] : nullptr;
            const char* reading = words->readings != nullptr ? words->readings[i] : nullptr;
            if (text == nullptr || reading == nullptr) {
                continue;
            }
            // Both lists take the word, or neither, so that they stay in step.
            if (wordListAdd(battle->displayTexts, text) == 0) {
                break;
            }
            if (wordListAdd(battle->readings, reading) == 0) {
                break;
            }
            // Raised only after both lists took the word, so battleNewWord cannot choose an index
            // that has a text but no reading.
            ++battle->wordCount;
        }
    }

    battle->wordStart = 0;
    battle->perfectStreak = 0;
    randomSeedFromClock();
    // The first word is chosen by the first tick and not here, so time spent between creation and
    // that tick is not taken from its allowance.
    battle->wordActive = 0;
    for (int32_t& flag : battle->redraw) {
        flag = 1;
    }
    return battle;
}

void battleNewWord(Battle* battle) {
    if (battle == nullptr) {
        return;
    }
    battle->wordActive = 1;
    battle->wordStart = platformMilliseconds();
    if (battle->matcher != nullptr) {
        typingMatcherDestroy(battle->matcher);
        battle->matcher = nullptr;
    }
    FighterProfile& player = battle->profiles[BATTLE_PLAYER];
    // Cleared first so that every path without a matcher leaves the allowance at 0 instead of the
    // previous word's.
    player.wordTimeGranted = 0;
    if (battle->wordCount > 0) {
        const int32_t index = randomScale(randomNext(), battle->wordCount);
        const char* displayText = wordListGet(battle->displayTexts, index);
        const char* reading = wordListGet(battle->readings, index);
        if (displayText != nullptr && reading != nullptr) {
            battle->matcher = typingMatcherCreate(displayText, reading);
        }
        if (battle->matcher != nullptr) {
            // The length is in bytes, so a two-byte kana counts twice. With a player time of 20, a
            // reading of five such kana gives 20 * 10 / 5 = 40.
            const auto length = static_cast<int32_t>(std::strlen(typingMatcherReading(battle->matcher)));
            player.wordTimeGranted = wrapMul(player.time, length) / 5;
        }
    }
    // Without a matcher (no words, or none could be made) the word has no
    // time at all: the next tick runs out at once and the opponent hits.
    player.wordTimeLeft = player.wordTimeGranted;
    battle->wordMissed = 0;
    battle->figures.wordKeys = 0;
    battle->figures.wordClean = 1;
    markAllChanged(battle);
}

// The order matters: time is brought up to date, then a time-out, a win and a loss are checked,
// and only then is the key looked at. A key that arrives in the frame where time runs out is
// dropped.
int battleTick(Battle* battle, int32_t code) {
    if (battle == nullptr) {
        return BATTLE_NOTHING;
    }
    // The finished or lost word stays in the matcher until this point, so its texts can still be
    // read between the two ticks.
    if (battle->wordActive == 0) {
        battleNewWord(battle);
    }
    FighterProfile& player = battle->profiles[BATTLE_PLAYER];
    const FighterProfile& opponent = battle->profiles[BATTLE_OPPONENT];
    const int32_t before = player.wordTimeLeft;

    const uint32_t elapsed = platformMilliseconds() - battle->wordStart;
    int32_t divisor = difficultyTimeDivisor();
    if (divisor == 0) {
        divisor = 1;
    }
    // Time runs faster for a quicker opponent and slower for a larger divisor: speed 20 after 3000
    // ms with a divisor of 1000 costs 60.
    const uint32_t clockPart = static_cast<uint32_t>(opponent.speed) * elapsed / static_cast<uint32_t>(divisor);
    const int32_t misses = battle->matcher != nullptr ? typingMatcherMisses(battle->matcher) : 0;
    // Each miss costs as much time as one hit costs the opponent in hit points, 4 with the
    // starting figures.
    const int32_t missPart = wrapMul(battleDamageTo(battle, BATTLE_OPPONENT), misses);
    // Worked out afresh from the full allowance, so the result does not depend on how often the
    // tick runs. An allowance of 40 with two misses at 4 and a clock part of 10 leaves 22.
    player.wordTimeLeft = wrapSub(player.wordTimeGranted, wrapAdd(missPart, static_cast<int32_t>(clockPart)));
    if (player.wordTimeLeft != before) {
        battle->changed = 1;
        battle->redraw[BATTLE_REDRAW_TIME_BAR] = 1;
    }

    // Once a side has fallen the fight is decided: a fresh word that has no
    // time (an opponent without words, a player with no time) must not keep
    // hitting the player, or the fight would never end.
    const bool decided = player.hitPoints <= 0 || opponent.hitPoints <= 0;
    if (player.wordTimeLeft <= 0 && !decided) {
        markAllChanged(battle);
        battle->wordActive = 0;
        battle->perfectStreak = 0;
        countWordEnd(battle, false);
        // A hit that brings the player down is still reported as a time-out; the next tick finds
        // the fight decided and returns BATTLE_LOST.
        takeHit(battle, BATTLE_PLAYER);
        return BATTLE_TIME_OUT;
    }
    // Tested before the player's own fall, so a fight in which both are down counts as won. The
    // result repeats on every further tick.
    if (opponent.hitPoints <= 0) {
        markAllChanged(battle);
        return BATTLE_WON;
    }
    if (player.hitPoints <= 0) {
        markAllChanged(battle);
        return BATTLE_LOST;
    }
    if (code == 0) {
        return BATTLE_NOTHING;
    }

    // A word that cannot be typed takes every key as a miss.
    int result = -1;
    if (battle->matcher != nullptr) {
        // Has to be taken before the key is handed over; this name hides the outer one, which
        // holds the earlier time left.
        const KeyContext before = keyContextOf(battle->matcher);
        result = typingMatcherKey(battle->matcher, code);
        countUnits(battle, before, code, result);
    }
    // A negative result is a miss, 0 finishes the word and a positive one accepts the key with
    // more to type.
    countKey(battle, result >= 0);
    if (result == 0) {
        countWordEnd(battle, true);
        markAllChanged(battle);
        battle->wordActive = 0;
        takeHit(battle, BATTLE_OPPONENT);
        if (battle->wordMissed == 0) {
            ++battle->perfectStreak;
        }
        // The ordinary hit has already been dealt above, so the third perfect word costs the
        // opponent two hits, 8 points at 4 each. The streak starts again from 0.
        if (battle->perfectStreak >= 3) {
            battle->perfectStreak = 0;
            takeHit(battle, BATTLE_OPPONENT);
            return BATTLE_SPECIAL;
        }
        return BATTLE_HIT;
    }
    if (result < 0) {
        battle->wordMissed = 1;
        battle->perfectStreak = 0;
        battle->changed = 1;
        // The miss shortens the time left, which the next tick works out from the matcher's new
        // miss count.
        battle->redraw[BATTLE_REDRAW_TIME_BAR] = 1;
        return BATTLE_MISS;
    }
    battle->changed = 1;
    battle->redraw[BATTLE_REDRAW_TEXTS] = 1;
    return BATTLE_ACCEPTED;
}

int32_t battleDamageTo(const Battle* battle, int32_t side) {
    if (battle == nullptr || !validSide(side)) {
        return 0;
    }
    const FighterProfile& defender = battle->profiles[side];
    const FighterProfile& attacker = battle->profiles[1 - side];
    // Halving first makes a defense of 0 or 1 give 0, which the next step raises to 1 to avoid
    // dividing by zero.
    int32_t half = defender.defense / 2;
    if (half == 0) {
        half = 1;
    }
    // The fraction is lost before the doubling at the end: offense 25 against defense 20 gives 25
    // / 10 = 2 and so 4 damage, not 5.
    int32_t damage = wrapDiv(attacker.offense, half);
    if (side == BATTLE_PLAYER) {
        // The multiplier is in tenths and applies only to hits on the player: 2 with a multiplier
        // of 15 becomes 3, so the hit costs 6.
        damage = wrapMul(damage, difficultyDamageMultiplier()) / 10;
    }
    return wrapMul(2, damage);
}

int battleTakeChanged(Battle* battle) {
    if (battle == nullptr) {
        return 0;
    }
    // Only the summary flag is taken; the redraw flags stay set until each is cleared by
    // battleClearRedraw.
    const int changed = battle->changed;
    battle->changed = 0;
    return changed;
}

int battleNeedsRedraw(const Battle* battle, int32_t flag) {
    if (battle == nullptr || flag < 0 || flag >= BATTLE_REDRAW_COUNT) {
        return 0;
    }
    return battle->redraw[flag];
}

void battleClearRedraw(Battle* battle, int32_t flag) {
    if (battle != nullptr && flag >= 0 && flag < BATTLE_REDRAW_COUNT) {
        battle->redraw[flag] = 0;
    }
}

int32_t battleHitPoints(const Battle* battle, int32_t side) {
    if (battle == nullptr || !validSide(side)) {
        return 0;
    }
    return battle->profiles[side].hitPoints;
}

int32_t battleTimeLeft(const Battle* battle) {
    // May be negative once the time has run out, since the last tick stores the difference as it
    // is.
    return battle != nullptr ? battle->profiles[BATTLE_PLAYER].wordTimeLeft : 0;
}

// Gives an empty string where there is no word, unlike battleNamePlate and battlePicture, which
// give null for a bad side.
const char* battleDisplayText(const Battle* battle) {
    if (battle == nullptr || battle->matcher == nullptr) {
        return "";
    }
    const char* text = typingMatcherDisplayText(battle->matcher);
    return text != nullptr ? text : "";
}

const char* battleGuideText(const Battle* battle) {
    if (battle == nullptr || battle->matcher == nullptr) {
        return "";
    }
    const char* text = typingMatcherGuide(battle->matcher);
    return text != nullptr ? text : "";
}

const char* battleNamePlate(const Battle* battle, int32_t side) {
    if (battle == nullptr || !validSide(side)) {
        return nullptr;
    }
    return battle->profiles[side].name;
}

const char* battlePicture(const Battle* battle, int32_t side, int32_t pose) {
    if (battle == nullptr || !validSide(side)) {
        return nullptr;
    }
    return fighterPicture(&battle->profiles[side], pose);
}

const char* battleMusic(const Battle* battle) {
    return battle != nullptr ? battle->profiles[BATTLE_OPPONENT].midi : nullptr;
}

int32_t battleOpponentNumber(const Battle* battle) {
    return battle != nullptr ? battle->profiles[BATTLE_OPPONENT].number : 0;
}

const char* battleNextScript(const Battle* battle) {
    if (battle == nullptr) {
        return "";
    }
    const FighterProfile& player = battle->profiles[BATTLE_PLAYER];
    const FighterProfile& opponent = battle->profiles[BATTLE_OPPONENT];
    // Looks only at the player's hit points, not at who won. With a life of 14 the player must
    // still have exactly 140.
    if (opponent.perfect[0] != '\0' && player.hitPoints == wrapMul(player.life, 10)) {
        return opponent.perfect;
    }
    return opponent.next;
}

const BattleFigures* battleFigures(const Battle* battle) { return battle != nullptr ? &battle->figures : nullptr; }

int32_t figuresKeysPerMinute(const BattleFigures* figures) {
    if (figures == nullptr || figures->typingMilliseconds == 0 || figures->timedKeys <= 0) {
        return 0;
    }
    const uint64_t ms = figures->typingMilliseconds;
    // Adding half the divisor rounds to the nearest: 7 keys in 1600 ms are 262.5 a minute and give
    // 263. The product needs 64 bits, as it passes 32 bits from 71583 keys on.
    const uint64_t perMinute = (uint64_t{static_cast<uint32_t>(figures->timedKeys)} * 60000 + ms / 2) / ms;
    // A very short typing time can give a rate beyond int32_t, so it is capped instead of
    // wrapping.
    return perMinute > INT32_MAX ? INT32_MAX : static_cast<int32_t>(perMinute);
}

int32_t figuresAccuracyTenths(const BattleFigures* figures) {
    if (figures == nullptr || figures->keysAccepted < 0 || figures->keysMissed < 0) {
        return 0;
    }
    // Summed in 64 bits because two large int32_t counts can overflow together.
    const int64_t all = int64_t{figures->keysAccepted} + figures->keysMissed;
    if (all == 0) {
        return 0;
    }
    // Rounded down, so that 100.0 % always means no wrong key at all.
    return static_cast<int32_t>(int64_t{figures->keysAccepted} * 1000 / all);
}

// Also called by battleCreateWithWords on a battle whose lists could not both be made, hence the
// null checks. A pointer from battleFigures is invalid afterwards, as the figures are part of the
// battle.
void battleDestroy(Battle* battle) {
    if (battle == nullptr) {
        return;
    }
    if (battle->displayTexts != nullptr) {
        wordListDestroy(battle->displayTexts);
    }
    if (battle->readings != nullptr) {
        wordListDestroy(battle->readings);
    }
    if (battle->matcher != nullptr) {
        typingMatcherDestroy(battle->matcher);
    }
    std::free(battle);
}
