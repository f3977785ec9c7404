// 苦手特訓: the weight of a word from the player's weak units, the weighted
// pick over many draws, the word list drawn from the met opponents' words,
// and the menu's request started by the flow as a training fight.

#include "scene_test_env.h"

#include "battle/battle_scene.h"
#include "scenes/drill.h"
#include "scenes/records.h"

#include <map>
#include <string>
#include <vector>

namespace {

#define KANA_KA "\x82\xa9"
#define KANA_I "\x82\xa2"
#define KANA_O "\x82\xa8"

KeyTally weakTally() {
    KeyTally t;
    keyTallyClear(&t);
    keyTallyAddUnit(&t, KANA_KA, 3, 1); // 25 %: adds 250 a time
    keyTallyAddUnit(&t, KANA_I, 10, 0); // never missed: adds nothing
    keyTallyAddUnit(&t, "\xa9\x82", 0, 5); // only found across a kana boundary
    return t;
}

TEST(DrillWeightTest, AWordGainsTheMissRateOfEveryWeakUnitInIt) {
    const KeyTally t = weakTally();
    const struct {
        const char* reading;
        int64_t weight;
    } cases[] = {
        {KANA_O, 100},
        {KANA_I KANA_O, 100},
        {KANA_KA, 350},
        {KANA_KA KANA_I KANA_KA, 600},
        {KANA_O KANA_KA KANA_I, 350}, // "\xa9\x82" lies across か and い: not a unit here
        {"", 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drillWordWeight(c.reading, &t), c.weight) << c.reading;
    }
    EXPECT_EQ(drillWordWeight(KANA_KA, nullptr), DRILL_BASE_WEIGHT);
}

TEST(DrillWeightTest, PicksFollowTheWeightsOverManyDraws) {
    const int64_t weights[] = {100, 0, 300, 600};
    EXPECT_EQ(drillPick(weights, 4, 0), 0);
    EXPECT_EQ(drillPick(weights, 4, (1u << 30) - 1), 3);
    EXPECT_EQ(drillPick(weights, 0, 5), -1);
    const int64_t none[] = {0, 0};
    EXPECT_EQ(drillPick(none, 2, 5), -1);
    randomSeed(4242);
    int32_t counts[4] = {};
    constexpr int32_t DRAWS = 100000;
    for (int32_t i = 0; i < DRAWS; ++i) {
        const uint32_t r = (static_cast<uint32_t>(randomNext()) << 15) | static_cast<uint32_t>(randomNext());
        const int32_t k = drillPick(weights, 4, r);
        ASSERT_GE(k, 0);
        ++counts[k];
    }
    EXPECT_EQ(counts[1], 0);
    // Within 1.5 points of 10 %, 30 % and 60 % (the generator is seeded: the same every run).
    EXPECT_NEAR(counts[0] * 100.0 / DRAWS, 10.0, 1.5);
    EXPECT_NEAR(counts[2] * 100.0 / DRAWS, 30.0, 1.5);
    EXPECT_NEAR(counts[3] * 100.0 / DRAWS, 60.0, 1.5);
}

class DrillTest : public SceneTest {
protected:
    void TearDown() override {
        drillReset();
        SceneTest::TearDown();
    }
    // Records of fights against c1 and a second opponent with the given counts.
    void writeRecords(const KeyTally& keys) {
        BattleFigures figures{};
        figures.keys = keys;
        recordFight("c1", RECORD_MODE_STORY, &figures, 1);
        recordFight("w2", RECORD_MODE_TRAINING, &figures, 0);
    }
};

TEST_F(DrillTest, TheWordListIsDrawnFromEveryMetOpponentByWeight) {
    data.addFighterPictures("w2", 1);
    data.addCharacter("w2", {{"number", "3"}}, {{"KA", KANA_KA}, {"O", KANA_O}, {"AIUEO", FIXTURE_AIUEO}});
    data.addCharacter("unmet", {}, {{"KAKA", KANA_KA KANA_KA}});
    ASSERT_TRUE(writeData());
    kanaTableLoad();
    writeRecords(weakTally());
    RecordBook* book = recordBookCreate();
    ASSERT_EQ(loadRecords(book, nullptr, 0), RECORDS_LOADED);
    randomSeed(99);
    ASSERT_EQ(drillBuild(book), 1);
    recordBookDestroy(book);
    // c1's AIUEO and w2's three words, AIUEO only once; nothing of "unmet".
    ASSERT_EQ(drillPoolCount(), 3);
    std::map<std::string, int64_t> weights;
    for (int32_t i = 0; i < drillPoolCount(); ++i) {
        weights[drillPoolReading(i)] = drillPoolWeight(i);
    }
    EXPECT_EQ(weights[KANA_KA], 350);
    EXPECT_EQ(weights[KANA_O], 100);
    EXPECT_EQ(weights[FIXTURE_AIUEO], 100);
    // The drill's list: its even choice follows 350 : 100 : 100.
    const BattleWords words = drillWords();
    ASSERT_EQ(words.count, DRILL_SLOTS);
    int32_t ka = 0;
    for (int32_t i = 0; i < words.count; ++i) {
        ka += std::string(words.readings[i]) == KANA_KA ? 1 : 0;
    }
    EXPECT_NEAR(ka * 100.0 / DRILL_SLOTS, 350.0 * 100 / 550, 5.0);
    EXPECT_STREQ(drillOpponent(), "w2"); // the latest fight's opponent
}

TEST_F(DrillTest, TheMenusRequestStartsATrainingFightFromTheTitle) {
    data.addFighterPictures("w2", 1);
    data.addCharacter("w2", {{"number", "3"}}, {{"KA", KANA_KA}});
    ASSERT_TRUE(writeData());
    // Not during the logo, and not without records: told why, nothing starts.
    sceneTick(SCENE_START);
    drillRequest();
    EXPECT_EQ(drillPending(), 0);
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    headlessAdvanceClock(2501);
    sceneTick(SCENE_KEEP);
    while (wipeActive() != 0) {
        wipeStep();
    }
    sceneTick(SCENE_KEEP);
    ASSERT_EQ(sceneState(), SCENE_TITLE);
    drillRequest();
    EXPECT_EQ(drillPending(), 0);
    ASSERT_EQ(headlessMessageBoxes().size(), 2u);

    writeRecords(weakTally());
    drillRequest();
    EXPECT_EQ(drillPending(), 1);
    EXPECT_EQ(headlessMessageBoxes().size(), 2u);
    sceneTick(SCENE_KEEP);
    ASSERT_EQ(sceneState(), SCENE_TRAINING_BATTLE);
    EXPECT_EQ(drillPending(), 0);
    EXPECT_EQ(sceneHeld() & (SCENE_HOLDS_TITLE | SCENE_HOLDS_LIST), 0);
    ASSERT_NE(sceneBattle(), nullptr);
    Battle* battle = battleSceneBattle(sceneBattle());
    EXPECT_EQ(battle->wordCount, DRILL_SLOTS);
    EXPECT_EQ(battleOpponentNumber(battle), 3);
}

} // namespace
