// The battle rules on a driven clock: time allowance, misses, time-outs,
// hits and the perfect streak, damage by difficulty, the end of the fight and
// the script that follows it.

#include "battle/battle.h"

#include "battle_test_env.h"
#include "shell/random.h"
#include "typing/word_list.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises the battle rules without a scene: each test writes character files, makes a battle
// from them, moves the headless clock by hand and compares what each tick returns. A tick with key
// 0 chooses a word when none is active, and later ticks take the time that has passed and one key.
// Tests reach into the battle's fields to set up hit points or damage figures that would take long
// to reach by typing. The fixture owns the battle in its member and destroys it after the test, so
// a test that makes a second one must destroy the first itself.
class BattleTest : public BattleTestBase {
protected:
    void TearDown() override {
        if (battle != nullptr) {
            battleDestroy(battle);
        }
        BattleTestBase::TearDown();
    }

    // Characters must be added to the data before this call, because the battle is made from the
    // files written here. No word is chosen yet; that takes a first tick.
    void create(const char* opponent = "e01", const char* player = "s0a") {
        writeData();
        battle = battleCreate(player, opponent);
        ASSERT_NE(battle, nullptr);
    }

    // Types the current word along its guide; the result of the last key.
    int typeWord() {
        // A word already under way is kept, so a test can put in a wrong key first and then let
        // this finish the same word.
        if (battle->wordActive == 0) {
            battleTick(battle, 0);
        }
        int result = BATTLE_ACCEPTED;
        for (int guard = 0; guard < 100 && result == BATTLE_ACCEPTED; ++guard) {
            const char* guide = battleGuideText(battle);
            // With an empty guide the key would be 0, which means no key, and the loop would make
            // no progress. -100 tells the caller that there was nothing to type.
            if (guide[0] == '\0') {
                return -100;
            }
            result = battleTick(battle, guide[0]);
        }
        return result;
    }

    Battle* battle = nullptr;
};

// Values named in a character's file replace the starting ones, and the rest stay: the player's
// offense becomes 33 while defense remains 20. The time figure starts at 0 for the opponent, since
// the allowance is worked out from the player's.
TEST_F(BattleTest, StartingValuesAndFiles) {
    data.addCharacter("p1", {{"offense", "33"}, {"time", "25"}});
    data.addCharacter("o1", {{"defense", "11"}, {"number", "4"}}, {{"AIUEO", FIXTURE_AIUEO}});
    create("o1", "p1");
    const FighterProfile& player = battle->profiles[BATTLE_PLAYER];
    const FighterProfile& opponent = battle->profiles[BATTLE_OPPONENT];
    EXPECT_EQ(player.offense, 33);
    EXPECT_EQ(player.defense, 20);
    EXPECT_EQ(player.life, 14);
    EXPECT_EQ(player.hitPoints, 140);
    EXPECT_EQ(player.speed, 20);
    EXPECT_EQ(player.time, 25);
    EXPECT_EQ(opponent.offense, 20);
    EXPECT_EQ(opponent.defense, 11);
    EXPECT_EQ(opponent.time, 0);
    EXPECT_EQ(opponent.number, 4);
    EXPECT_EQ(battleOpponentNumber(battle), 4);
    EXPECT_EQ(battle->wordCount, 1);
    EXPECT_EQ(battle->wordActive, 0);
    EXPECT_EQ(battle->matcher, nullptr);
    // All three parts start out marked, so the first drawing after creation covers texts, time bar
    // and hit points.
    for (int32_t flag = 0; flag < 3; ++flag) {
        EXPECT_EQ(battleNeedsRedraw(battle, flag), 1);
    }
    EXPECT_STREQ(battleNamePlate(battle, 0), "p1_name.bgz");
    EXPECT_STREQ(battleNamePlate(battle, 1), "o1_name.bgz");
    EXPECT_STREQ(battlePicture(battle, 1, POSE_WINK), "o1_wink.bgz");
    EXPECT_STREQ(battlePicture(battle, 0, POSE_DAMAGE), "p1_damage.bgz");
    // A side other than 0 or 1, or a pose past the last one, gives null and not a neighbouring
    // name.
    EXPECT_EQ(battlePicture(battle, 2, 0), nullptr);
    EXPECT_EQ(battlePicture(battle, 0, 7), nullptr);
    EXPECT_STREQ(battleMusic(battle), "o1.mgz");
}

TEST_F(BattleTest, MissingCharacterFilesKeepTheStartingValues) {
    create("nobody", "nobodyeither");
    EXPECT_EQ(battle->profiles[0].offense, 20);
    EXPECT_EQ(battle->profiles[0].time, 20);
    EXPECT_EQ(battle->profiles[1].hitPoints, 140);
    EXPECT_EQ(battle->wordCount, 0);
    // At full hit points the perfect script would be due; with neither script given the answer is
    // an empty string, not null.
    EXPECT_STREQ(battleNextScript(battle), "");
}

// The allowance is 20 x 10 / 5 = 40 units, and the opponent's speed of 20 uses up 20 units a
// second. The division by 1000 rounds down: after 1999 ms, 20 x 1999 / 1000 is 39, which leaves 1.
TEST_F(BattleTest, FiveKanaLastTwoSecondsOnNormal) {
    create();
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_EQ(battle->profiles[0].wordTimeGranted, 40);
    EXPECT_EQ(battleTimeLeft(battle), 40);
    EXPECT_STREQ(battleDisplayText(battle), "AIUEO");
    EXPECT_STREQ(battleGuideText(battle), "aiueo");

    headlessSetClock(10000 + 1000);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_EQ(battleTimeLeft(battle), 20);
    headlessSetClock(10000 + 1999);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_EQ(battleTimeLeft(battle), 1);
    // Exactly 0 left counts as run out.
    headlessSetClock(10000 + 2000);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_TIME_OUT);
    EXPECT_EQ(battleTimeLeft(battle), 0);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_PLAYER), 136);
    EXPECT_EQ(battle->wordActive, 0);
}

struct AllowanceCase {
    int32_t level;
    // Kept as text because it goes into the character file as it stands.
    const char* speed;
    uint32_t lastMsWithTime; // the word still has 1 unit here and runs out 1 ms later
};

// At speed 20 the word lasts 1200, 2000 and 2800 ms on hard, normal and easy, a ratio of 3 to 5 to
// 7. Doubling the speed to 40 halves the normal time to 1000 ms, and speed 10 doubles it to 4000
// ms.
TEST_F(BattleTest, AllowanceShrinksWithSpeedAndDifficulty) {
    const AllowanceCase cases[] = {
        {DIFFICULTY_NORMAL, "20", 1999}, {DIFFICULTY_HARD, "20", 1199}, {DIFFICULTY_EASY, "20", 2799},
        {DIFFICULTY_NORMAL, "40", 999},  {DIFFICULTY_NORMAL, "10", 3999},
    };
    for (const AllowanceCase& c : cases) {
        SCOPED_TRACE(std::string("level ") + std::to_string(c.level) + " speed " + c.speed);
        // Every case gets its own directory and data. The kana table is loaded again after the
        // files are written, and the settings are reset before the level is set so that nothing
        // carries over from the case before.
        TempDir local;
        BattleFixture set = battleFixtureDefault();
        set.addCharacter("o", {{"speed", c.speed}}, {{"AIUEO", FIXTURE_AIUEO}});
        ASSERT_TRUE(set.write());
        kanaTableReset();
        kanaTableLoad();
        settingsReset();
        setDifficulty(c.level);
        headlessSetClock(500);
        // Held in a local and not in the fixture's member, so the loop destroys it at the end of
        // each case.
        Battle* b = battleCreate("s0a", "o");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(battleTick(b, 0), BATTLE_NOTHING);
        headlessSetClock(500 + c.lastMsWithTime);
        EXPECT_EQ(battleTick(b, 0), BATTLE_NOTHING);
        EXPECT_EQ(battleTimeLeft(b), 1);
        headlessSetClock(500 + c.lastMsWithTime + 1);
        EXPECT_EQ(battleTick(b, 0), BATTLE_TIME_OUT);
        battleDestroy(b);
    }
}

TEST_F(BattleTest, AllowanceFollowsThePlayersTimeAndTheReading) {
    data.addCharacter("p", {{"time", "30"}});
    data.addCharacter("o", {}, {{"KATANA", FIXTURE_KATANA}});
    create("o", "p");
    battleTick(battle, 0);
    // The reading's length is the second factor: this shorter one counts 6 where the five kana
    // count 10. Whole division by 5 comes last, 180 / 5 = 36.
    EXPECT_EQ(battleTimeLeft(battle), 30 * 6 / 5); // 36
}

// The clock stands still throughout, so any change in the time left comes from the misses alone.
// The first of three wrong keys costs 4 units, 40 to 36; the accepted key ends that run, and the
// next wrong key costs 4 again.
TEST_F(BattleTest, ARunOfWrongKeysCostsTimeOnce) {
    create();
    battleTick(battle, 0);
    // Choosing the word has marked the bar already. Without clearing it, the check after the miss
    // would pass whether or not the miss marked anything.
    battleClearRedraw(battle, BATTLE_REDRAW_TIME_BAR);
    EXPECT_EQ(battleTick(battle, 'x'), BATTLE_MISS);
    EXPECT_EQ(battleNeedsRedraw(battle, BATTLE_REDRAW_TIME_BAR), 1);
    EXPECT_EQ(battleTick(battle, 'x'), BATTLE_MISS);
    EXPECT_EQ(battleTick(battle, 'q'), BATTLE_MISS);
    // The time left is worked out during a tick, so one without a key is needed before the cost of
    // the miss can be read.
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_EQ(battleTimeLeft(battle), 40 - battleDamageTo(battle, BATTLE_OPPONENT)); // 36
    EXPECT_EQ(battleTick(battle, 'a'), BATTLE_ACCEPTED);
    EXPECT_EQ(battleTick(battle, 'x'), BATTLE_MISS);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_EQ(battleTimeLeft(battle), 32);
}

TEST_F(BattleTest, TimeOutWinsOverAKeyInTheSameFrame) {
    create();
    battleTick(battle, 0);
    EXPECT_EQ(battleTick(battle, 'a'), BATTLE_ACCEPTED);
    headlessSetClock(10000 + 2000);
    // The time is checked before the key. Had the key gone first, the word would have moved on and
    // the time-out would have come a tick later.
    EXPECT_EQ(battleTick(battle, 'i'), BATTLE_TIME_OUT);
    // The key was dropped: the next word starts from its beginning.
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_STREQ(battleGuideText(battle), "aiueo");
    EXPECT_EQ(battleTimeLeft(battle), 40);
}

TEST_F(BattleTest, ClockWrapDoesNotEndTheWord) {
    create();
    headlessSetClock(0xFFFFFF00u);
    battleTick(battle, 0);
    // Elapsed time is an unsigned 32-bit difference: 0x100 - 0xFFFFFF00 wraps to 512. That uses 20
    // x 512 / 1000 = 10 units and leaves 30, where a plain comparison of the two times would see
    // the clock run backwards.
    headlessSetClock(0x00000100u); // 512 ms later, across the wrap
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_EQ(battleTimeLeft(battle), 40 - 20 * 512 / 1000);
}

TEST_F(BattleTest, SpeedTimesElapsedIsUnsigned) {
    data.addCharacter("o", {{"speed", "2147483647"}}, {{"AIUEO", FIXTURE_AIUEO}});
    create("o");
    battleTick(battle, 0);
    // 2147483647 x 2 does not fit a signed product; unsigned it is 4294967294,
    // which divided by 1000 leaves no time at all.
    headlessSetClock(10000 + 2);
    // In a signed product the same bits would be -2, and -2 / 1000 is 0, so the word would keep
    // its whole allowance.
    EXPECT_EQ(battleTick(battle, 0), BATTLE_TIME_OUT);
}

// Two kinds of mark are kept apart here. The changed mark is cleared by reading it, so a second
// read gives 0, while each redraw flag stays up until it is cleared by number.
TEST_F(BattleTest, KeysAndTheirFlags) {
    create();
    battleTick(battle, 0);
    EXPECT_EQ(battleTakeChanged(battle), 1);
    EXPECT_EQ(battleTakeChanged(battle), 0);
    for (int32_t flag = 0; flag < 3; ++flag) {
        battleClearRedraw(battle, flag);
    }
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_EQ(battleTakeChanged(battle), 0);
    EXPECT_EQ(battleTick(battle, 'a'), BATTLE_ACCEPTED);
    EXPECT_EQ(battleTakeChanged(battle), 1);
    EXPECT_EQ(battleNeedsRedraw(battle, BATTLE_REDRAW_TEXTS), 1);
    EXPECT_EQ(battleNeedsRedraw(battle, BATTLE_REDRAW_TIME_BAR), 0);
    EXPECT_EQ(battleNeedsRedraw(battle, BATTLE_REDRAW_HIT_POINTS), 0);
    EXPECT_STREQ(battleGuideText(battle), "iueo");
    // A clock step that changes the time left marks the bar.
    headlessSetClock(10000 + 100);
    // 100 ms at speed 20 is 2 units, enough to move the bar from 40 to 38. A step too short to use
    // up a whole unit would leave the marks alone.
    EXPECT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
    EXPECT_EQ(battleTakeChanged(battle), 1);
    EXPECT_EQ(battleNeedsRedraw(battle, BATTLE_REDRAW_TIME_BAR), 1);
    // Out-of-range flag numbers.
    EXPECT_EQ(battleNeedsRedraw(battle, 3), 0);
    // Numbers outside 0 to 2 read as not marked, and clearing them does nothing.
    EXPECT_EQ(battleNeedsRedraw(battle, -1), 0);
    battleClearRedraw(battle, 3);
    battleClearRedraw(battle, -1);
}

// The third clean word in a row deals 8 where the first two deal 4 each, and it sets the streak
// back to 0. The fourth word is therefore an ordinary hit again.
TEST_F(BattleTest, ThreePerfectWordsMakeASpecial) {
    create();
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    EXPECT_EQ(battle->wordActive, 0);
    for (int32_t flag = 0; flag < 3; ++flag) {
        EXPECT_EQ(battleNeedsRedraw(battle, flag), 1);
    }
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    EXPECT_EQ(typeWord(), BATTLE_SPECIAL);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_OPPONENT), 140 - 4 - 4 - 8);
    EXPECT_EQ(battle->perfectStreak, 0);
    // The count starts again.
    EXPECT_EQ(typeWord(), BATTLE_HIT);
}

// Both ways of breaking a streak are placed where a special would otherwise follow. The miss falls
// in the third word, which then counts as an ordinary hit. The next clean word brings the streak
// to 1, and if the time-out did not clear it, the second word after the time-out would already be
// the special instead of the third.
TEST_F(BattleTest, AMissOrATimeOutStartsTheStreakAgain) {
    create();
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    battleTick(battle, 0);
    EXPECT_EQ(battleTick(battle, 'z'), BATTLE_MISS);
    EXPECT_EQ(typeWord(), BATTLE_HIT); // missed word: no streak
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    battleTick(battle, 0);
    headlessAdvanceClock(5000);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_TIME_OUT);
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    EXPECT_EQ(typeWord(), BATTLE_SPECIAL);
}

// The same offense and defense are given to both sides, so a difference between the last two
// columns comes from the difficulty alone.
struct DamageCase {
    int32_t attackerOffense;
    int32_t defense;
    int32_t level;
    int32_t toPlayer;
    int32_t toOpponent;
};

// Damage is twice the whole quotient of offense by half the defense: 21 against 4 is 21 / 2 = 10,
// doubled 20. A defense of 0 or 1 halves to 0 and is divided by as 1, so 20 gives 40. Difficulty
// alters only damage to the player, and before the doubling: 50 against 20 is 5, which hard turns
// into 5 x 7 / 5 = 7, doubled 14, and easy into 3, doubled 6.
TEST_F(BattleTest, DamageByDifficulty) {
    create();
    const DamageCase cases[] = {
        {20, 20, DIFFICULTY_HARD, 4, 4},    {20, 20, DIFFICULTY_NORMAL, 4, 4}, {20, 20, DIFFICULTY_EASY, 2, 4},
        {50, 20, DIFFICULTY_HARD, 14, 10},  {50, 20, DIFFICULTY_NORMAL, 10, 10}, {50, 20, DIFFICULTY_EASY, 6, 10},
        {20, 1, DIFFICULTY_NORMAL, 40, 40}, {20, 0, DIFFICULTY_NORMAL, 40, 40}, {20, 3, DIFFICULTY_NORMAL, 40, 40},
        {21, 4, DIFFICULTY_NORMAL, 20, 20}, {INT32_MIN, -2, DIFFICULTY_NORMAL, 0, 0},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.attackerOffense) + " against " + std::to_string(c.defense) + " level " +
                     std::to_string(c.level));
        setDifficulty(c.level);
        battle->profiles[0].offense = c.attackerOffense;
        battle->profiles[1].offense = c.attackerOffense;
        battle->profiles[0].defense = c.defense;
        battle->profiles[1].defense = c.defense;
        // INT32_MIN / -1 wraps to INT32_MIN, and twice that wraps to 0.
        EXPECT_EQ(battleDamageTo(battle, BATTLE_PLAYER), c.toPlayer);
        EXPECT_EQ(battleDamageTo(battle, BATTLE_OPPONENT), c.toOpponent);
    }
    // A side that does not exist takes no damage.
    EXPECT_EQ(battleDamageTo(battle, 2), 0);
}

TEST_F(BattleTest, OpponentFallsAfter35HitsAndTheWinComesOneTickLater) {
    create();
    int hits = 0;
    for (;;) {
        // This tick chooses the word, so that the wrong key after it lands in an active word and
        // spoils it for the streak.
        battleTick(battle, 0);
        ASSERT_EQ(battleTick(battle, 'z'), BATTLE_MISS); // no streak, no special
        ASSERT_EQ(typeWord(), BATTLE_HIT);
        ++hits;
        if (battleHitPoints(battle, BATTLE_OPPONENT) <= 0) {
            break;
        }
        ASSERT_LT(hits, 100);
    }
    EXPECT_EQ(hits, 35);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_OPPONENT), 0);
    // The hit that empties the hit points is reported as a hit; the win follows on the next tick
    // and on each one after, whatever the key.
    EXPECT_EQ(battleTick(battle, 'a'), BATTLE_WON);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_WON);
    // The perfect script goes by the player's full hit points. The 35 wrong keys typed on the way
    // do not count against it.
    EXPECT_STREQ(battleNextScript(battle), "e01perfect");
}

TEST_F(BattleTest, TheLossComesOneTickAfterTheFatalTimeOut) {
    create();
    battle->profiles[0].hitPoints = 3;
    battleTick(battle, 0);
    headlessAdvanceClock(2000);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_TIME_OUT);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_PLAYER), -1); // not bounded below
    EXPECT_EQ(battleTick(battle, 0), BATTLE_LOST);
    // The loss itself marks a change, so a caller that redraws only on changes still notices the
    // end.
    EXPECT_EQ(battleTakeChanged(battle), 1);
    // Even long after, the fight stays lost; no further hits.
    headlessAdvanceClock(10000);
    // The fight's end is looked at before the clock, otherwise 10 seconds would bring more
    // time-outs and lower the hit points further.
    EXPECT_EQ(battleTick(battle, 'a'), BATTLE_LOST);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_PLAYER), -1);
    EXPECT_STREQ(battleNextScript(battle), "e01next");
}

TEST_F(BattleTest, SpecialCanBeTheFatalHit) {
    create();
    battle->profiles[1].hitPoints = 12;
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    EXPECT_EQ(typeWord(), BATTLE_HIT);
    // 12 - 4 - 4 leaves 4, and the special takes 8. The tick returns the special and not the win,
    // which comes one tick later as after an ordinary fatal hit.
    EXPECT_EQ(typeWord(), BATTLE_SPECIAL);
    EXPECT_EQ(battleHitPoints(battle, 1), -4);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_WON);
}

TEST_F(BattleTest, NextScript) {
    data.addCharacter("np", {{"next", "after"}}, {{"AIUEO", FIXTURE_AIUEO}});
    data.addCharacter("pp", {{"next", "after"}, {"perfect", "flawless"}}, {{"AIUEO", FIXTURE_AIUEO}});
    create("pp");
    EXPECT_STREQ(battleNextScript(battle), "flawless");
    // One lost point is enough to miss the perfect script.
    battle->profiles[0].hitPoints = 139;
    EXPECT_STREQ(battleNextScript(battle), "after");
    battleDestroy(battle);
    // The files from the first creation are still in place, so no second write is needed.
    battle = battleCreate("s0a", "np");
    ASSERT_NE(battle, nullptr);
    EXPECT_STREQ(battleNextScript(battle), "after"); // no perfect script
}

// An empty reading is granted no time, so every tick chooses a word and loses it at once. After 35
// ticks at 4 points each the player is at 0, and the 36th reports the loss. Keys are sent on every
// other tick to show that they change nothing.
TEST_F(BattleTest, AnOpponentWithoutWordsStillEnds) {
    create("e02");
    int timeOuts = 0;
    int result = 0;
    for (int tick = 0; tick < 200; ++tick) {
        result = battleTick(battle, tick % 2 == 0 ? 'a' : 0);
        EXPECT_STREQ(battleDisplayText(battle), "");
        EXPECT_STREQ(battleGuideText(battle), "");
        EXPECT_EQ(battle->matcher, nullptr);
        if (result != BATTLE_TIME_OUT) {
            break;
        }
        EXPECT_EQ(battleTimeLeft(battle), 0);
        ++timeOuts;
    }
    EXPECT_EQ(timeOuts, 35);
    EXPECT_EQ(result, BATTLE_LOST);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_PLAYER), 0);
    EXPECT_EQ(battleTick(battle, 0), BATTLE_LOST);
}

// A time of 0 gives 0 x 10 / 5 = 0 units, so each tick is a time-out even though the opponent has
// words. The limit of 100 ticks keeps a fight that never ends from hanging the test.
TEST_F(BattleTest, APlayerWithNoTimeStillLoses) {
    data.addCharacter("slow", {{"time", "0"}});
    create("e01", "slow");
    int result = 0;
    int ticks = 0;
    do {
        result = battleTick(battle, 0);
        ASSERT_LT(++ticks, 100);
    } while (result == BATTLE_TIME_OUT);
    EXPECT_EQ(result, BATTLE_LOST);
}

TEST_F(BattleTest, ThousandWordsOf1200) {
    std::vector<std::pair<std::string, std::string>> words;
    for (int i = 0; i < 1200; ++i) {
        words.emplace_back("w" + std::to_string(i), FIXTURE_KATANA);
    }
    data.addCharacter("many", {}, words);
    create("many");
    // Only the first 1000 words are kept. The last one held is w999 at index 999, and the index
    // after it gives null.
    EXPECT_EQ(battle->wordCount, 1000);
    EXPECT_STREQ(wordListGet(battle->displayTexts, 999), "w999");
    EXPECT_EQ(wordListGet(battle->displayTexts, 1000), nullptr);
}

TEST_F(BattleTest, WordsAreDrawnFromTheSeededGenerator) {
    std::vector<std::pair<std::string, std::string>> words;
    for (int i = 0; i < 7; ++i) {
        words.emplace_back("w" + std::to_string(i), FIXTURE_KATANA);
    }
    data.addCharacter("seven", {}, words);
    // The expected words are drawn before the battle is made, because making it seeds the same
    // generator afresh. One number is used per word, so any extra draw in between would shift all
    // the words that follow.
    randomSeed(1234567);
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back("w" + std::to_string(randomScale(randomNext(), 7)));
    }
    create("seven");
    // The battle was seeded with the same calendar seconds when it was made.
    for (int i = 0; i < 5; ++i) {
        battleTick(battle, 0);
        EXPECT_EQ(std::string(battleDisplayText(battle)), expected[static_cast<size_t>(i)]) << "word " << i;
        battle->wordActive = 0; // the next tick chooses again
    }
}

// A scripted fight on the headless clock: the pause before a word's first key
// and the time after its last are not typing time; every wrong key counts;
// a miss or a lost word ends the run of clean words.
TEST_F(BattleTest, FiguresOfAScriptedFight) {
    create();
    struct Word {
        uint32_t pause;           // before the first key
        uint32_t gap;             // between keys
        const char* keys;
        bool timeOut;             // the clock runs out after the keys
    };
    const Word words[] = {
        {1000, 100, "aiueo", false}, // 400 ms, 4 timed keys, clean
        {500, 100, "zaiueo", false}, // a wrong first key: 500 ms, 5 timed keys
        {0, 50, "aiueo", false},     // 200 ms, clean
        {300, 100, "aiueo", false},  // 400 ms, clean: a run of two
        {100, 0, "a", true},         // one key, then the word is lost
    };
    // No word ends in a special: the miss in the second word clears the streak, and the two clean
    // words after it bring it only to 2.
    const int expectedEnd[] = {BATTLE_HIT, BATTLE_HIT, BATTLE_HIT, BATTLE_HIT, BATTLE_TIME_OUT};
    for (size_t w = 0; w < std::size(words); ++w) {
        SCOPED_TRACE("word " + std::to_string(w));
        ASSERT_EQ(battleTick(battle, 0), BATTLE_NOTHING);
        headlessAdvanceClock(words[w].pause);
        int result = BATTLE_NOTHING;
        for (const char* k = words[w].keys; *k != '\0'; ++k) {
            // The pause has already been added before the first key, so the gap goes in front of
            // the later ones only.
            if (k != words[w].keys) {
                headlessAdvanceClock(words[w].gap);
            }
            result = battleTick(battle, *k);
        }
        if (words[w].timeOut) {
            headlessAdvanceClock(5000);
            result = battleTick(battle, 0);
        }
        ASSERT_EQ(result, expectedEnd[w]);
        headlessAdvanceClock(2500); // the hit animation: no typing time
    }
    const BattleFigures* f = battleFigures(battle);
    ASSERT_NE(f, nullptr);
    // Four finished words of five keys and the single key of the lost word make 21. Timed keys
    // leave out each word's first key, except that in the second word the wrong key comes first
    // and all five accepted ones are timed: 4 + 5 + 4 + 4 + 0 = 17.
    EXPECT_EQ(f->keysAccepted, 21);
    EXPECT_EQ(f->keysMissed, 1);
    EXPECT_EQ(f->wordsFinished, 4);
    EXPECT_EQ(f->longestRun, 2);
    EXPECT_EQ(f->currentRun, 0);
    // 400 + 500 + 200 + 400 ms. The 5000 ms before the time-out add nothing, since no key came
    // after them.
    EXPECT_EQ(f->typingMilliseconds, 1500u);
    EXPECT_EQ(f->timedKeys, 17);
    EXPECT_EQ(figuresKeysPerMinute(f), 680);   // 17 keys in 1.5 s
    EXPECT_EQ(figuresAccuracyTenths(f), 954); // 21 of 22, rounded down
    // The rules saw one miss run in word 2 only.
    EXPECT_EQ(battleHitPoints(battle, BATTLE_OPPONENT), 140 - 4 * 4);
}

TEST_F(BattleTest, FigureRatesAtTheirEdges) {
    struct Case {
        int32_t accepted, missed, timed;
        uint32_t ms;
        // Accuracy is in tenths of a percent, so 1000 stands for 100 %.
        int32_t perMinute, accuracy;
    };
    // Accuracy is accepted keys out of all keys and the rate is timed keys x 60000 / ms, and both
    // give 0 where the divisor would be 0. In the last case the sum of keys and the product
    // outgrow 32 bits, and the rate is held at INT32_MAX.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},            // nothing typed
        {1, 0, 0, 0, 0, 1000},         // one key: no time to measure
        {0, 3, 0, 200, 0, 0},          // only wrong keys
        {1999, 1, 1999, 60000, 1999, 999}, // one wrong key in 2000 is not 100 %
        {3, 0, 2, 999, 120, 1000},     // 120.12 rounds to 120
        {3, 0, 2, 80, 1500, 1000},
        {INT32_MAX, INT32_MAX, INT32_MAX, 1, INT32_MAX, 500}, // no overflow
    };
    for (const Case& c : cases) {
        BattleFigures f{};
        f.keysAccepted = c.accepted;
        f.keysMissed = c.missed;
        f.timedKeys = c.timed;
        f.typingMilliseconds = c.ms;
        EXPECT_EQ(figuresKeysPerMinute(&f), c.perMinute) << c.accepted << " " << c.ms;
        EXPECT_EQ(figuresAccuracyTenths(&f), c.accuracy) << c.accepted << " " << c.missed;
    }
    EXPECT_EQ(figuresKeysPerMinute(nullptr), 0);
    EXPECT_EQ(battleFigures(nullptr), nullptr);
}

TEST_F(BattleTest, NullBattleIsHarmless) {
    EXPECT_EQ(battleTick(nullptr, 'a'), BATTLE_NOTHING);
    EXPECT_EQ(battleTakeChanged(nullptr), 0);
    // Both texts come back empty and not null, so a caller can read the first character without a
    // check.
    EXPECT_STREQ(battleGuideText(nullptr), "");
    EXPECT_STREQ(battleDisplayText(nullptr), "");
    EXPECT_EQ(battleHitPoints(nullptr, 0), 0);
    battleDestroy(nullptr);
}

} // namespace
