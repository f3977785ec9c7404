// The counts per kana unit and per expected key: what a scripted fight leaves
// in its figures (a run of wrong keys is one miss, against the unit on screen
// and the key the guide asked for), a kana the table lacks, and the tally's
// own sums and bounds.

#include "battle/battle.h"
#include "battle/key_tally.h"
#include "battle_test_env.h"

#include <string>

namespace {

#define KANA_NU "\x82\xca" // ぬ: not in the fixture's kana table

class KeyTallyTest : public BattleTestBase {
protected:
    void TearDown() override {
        battleDestroy(battle);
        BattleTestBase::TearDown();
    }

    void create(const std::vector<std::pair<std::string, std::string>>& words) {
        data.addCharacter("kt", {}, words);
        writeData();
        battle = battleCreate("s0a", "kt");
        ASSERT_NE(battle, nullptr);
    }

    // Types the keys of one word, a tick per key, and returns the last result.
    int type(const char* keys) {
        int result = battleTick(battle, 0);
        for (const char* k = keys; *k != '\0'; ++k) {
            headlessAdvanceClock(10);
            result = battleTick(battle, *k);
        }
        return result;
    }

    KeyCount unit(const char* text) const {
        const KeyCount* c = keyTallyFindUnit(&battleFigures(battle)->keys, text);
        return c != nullptr ? *c : KeyCount{-1, -1};
    }

    KeyCount key(char k) const { return battleFigures(battle)->keys.keys[static_cast<unsigned char>(k)]; }

    Battle* battle = nullptr;
};

bool same(const KeyCount& a, const KeyCount& b) { return a.typed == b.typed && a.missed == b.missed; }

TEST_F(KeyTallyTest, AScriptedFightCountsEveryUnitAndExpectedKey) {
    create({{"KATANA", FIXTURE_KATANA}});
    // か: k, then a wrong x while "a" is asked for; た: a run of two wrong
    // keys while "t" is asked for (one miss); な clean.
    ASSERT_EQ(type("kxazztana"), BATTLE_HIT);
    headlessAdvanceClock(2500);
    // The second time clean.
    ASSERT_EQ(type("katana"), BATTLE_HIT);

    EXPECT_TRUE(same(unit(FIXTURE_KANA_KA), {2, 1}));
    EXPECT_TRUE(same(unit(FIXTURE_KANA_TA), {2, 1}));
    EXPECT_TRUE(same(unit(FIXTURE_KANA_NA), {2, 0}));
    EXPECT_EQ(battleFigures(battle)->keys.unitCount, 3);
    EXPECT_TRUE(same(key('k'), {2, 0}));
    EXPECT_TRUE(same(key('a'), {6, 1}));
    EXPECT_TRUE(same(key('t'), {2, 1}));
    EXPECT_TRUE(same(key('n'), {2, 0}));
    // Wrong keys themselves are not what the player was asked for.
    EXPECT_TRUE(same(key('x'), {0, 0}));
    EXPECT_TRUE(same(key('z'), {0, 0}));
    // The rules' own figures still count every wrong key.
    EXPECT_EQ(battleFigures(battle)->keysMissed, 3);
}

TEST_F(KeyTallyTest, AKanaTheTableLacksTakesTheMissWithNoKey) {
    create({{"NU", FIXTURE_KANA_A KANA_NU}});
    ASSERT_EQ(type("a"), BATTLE_ACCEPTED);
    ASSERT_EQ(type("q"), BATTLE_MISS);
    ASSERT_EQ(type("wn"), BATTLE_MISS); // the same run: no key can end it here
    EXPECT_TRUE(same(unit(FIXTURE_KANA_A), {1, 0}));
    EXPECT_TRUE(same(unit(KANA_NU), {0, 1}));
    int32_t keysCounted = 0;
    for (const KeyCount& k : battleFigures(battle)->keys.keys) {
        keysCounted += k.typed + k.missed;
    }
    EXPECT_EQ(keysCounted, 1); // only the accepted "a"
}

TEST(KeyTallyUnitTest, SumsRatesAndBounds) {
    KeyTally a;
    KeyTally b;
    keyTallyClear(&a);
    keyTallyClear(&b);
    EXPECT_EQ(keyTallyAddUnit(&a, FIXTURE_KANA_A, 3, 1), 1);
    EXPECT_EQ(keyTallyAddUnit(&b, FIXTURE_KANA_A, 1, 0), 1);
    EXPECT_EQ(keyTallyAddUnit(&b, FIXTURE_KANA_I, 0, 2), 1);
    EXPECT_EQ(keyTallyAddUnit(&b, "", 1, 0), 0);
    EXPECT_EQ(keyTallyAddUnit(&b, "0123456789", 1, 0), 0); // longer than a slot
    keyTallyAddKey(&a, 'a', 5, 5);
    keyTallyAddKey(&a, 200, 5, 5);
    keyTallyAddKey(&a, 10, 5, 5);
    keyTallyMerge(&a, &b);
    EXPECT_EQ(a.unitCount, 2);
    EXPECT_TRUE(same(*keyTallyFindUnit(&a, FIXTURE_KANA_A), {4, 1}));
    EXPECT_TRUE(same(*keyTallyFindUnit(&a, FIXTURE_KANA_I), {0, 2}));
    EXPECT_EQ(keyCountRateTenths(keyTallyFindUnit(&a, FIXTURE_KANA_A)), 200);
    EXPECT_EQ(keyCountRateTenths(&a.keys['a']), 500);
    EXPECT_TRUE(same(a.keys[10], {0, 0}));
    const KeyCount none{0, 0};
    EXPECT_EQ(keyCountRateTenths(&none), 0);
    // Counts stop at their limit; a full tally keeps what it has.
    keyTallyAddKey(&a, 'a', KEY_TALLY_LIMIT, 0);
    EXPECT_EQ(a.keys['a'].typed, KEY_TALLY_LIMIT);
    KeyTally full;
    keyTallyClear(&full);
    for (int32_t i = 0; i < KEY_TALLY_UNITS; ++i) {
        const std::string u = "u" + std::to_string(i);
        ASSERT_EQ(keyTallyAddUnit(&full, u.c_str(), 1, 0), 1);
    }
    EXPECT_EQ(keyTallyAddUnit(&full, "new", 1, 0), 0);
    EXPECT_EQ(keyTallyAddUnit(&full, "u7", 1, 0), 1);
    EXPECT_EQ(full.unitCount, KEY_TALLY_UNITS);
}

} // namespace
