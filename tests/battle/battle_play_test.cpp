// Whole fights on the headless backend, frame by frame as the game runs them:
// one won by typing what the guide shows, one lost by doing nothing.

#include "battle/battle_scene.h"

#include "battle/battle.h"
#include "battle_test_env.h"

#include <string>

namespace {

// Drives a complete fight through the scene's calls, one tick and then 10 ms of headless clock per
// frame, until a tick reports the end. The fixture owns the scene, and both tests watch its phase
// for changes to count hits. They finish by comparing the totals with the remaining hit points,
// the next script and the last sound played.
class BattlePlayTest : public BattleTestBase {
protected:
    void TearDown() override {
        if (scene != nullptr) {
            battleSceneDestroy(scene);
        }
        BattleTestBase::TearDown();
    }

    void create() {
        // Words of several lengths, drawn at random.
        data.addCharacter("mix", {{"number", "3"}, {"next", "mixnext"}, {"perfect", "mixperfect"}},
                          {{"AIUEO", FIXTURE_AIUEO}, {"KATANA", FIXTURE_KATANA}, {"A", FIXTURE_KANA_A}});
        writeData();
        openWindow();
        scene = battleSceneCreate("s0a", "mix");
        ASSERT_NE(scene, nullptr);
        battleTestShownSurface() = battleSceneScreen(scene);
    }

    BattleScene* scene = nullptr;
};

TEST_F(BattlePlayTest, TypingTheGuideWinsTheFight) {
    create();
    Battle* battle = battleSceneBattle(scene);
    int frames = 0;
    int keys = 0;
    int attacks = 0;
    int specials = 0;
    int32_t lastPhase = BATTLE_SCENE_TYPING;
    // 10 ms a frame, and while typing the key the guide shows first.
    for (; frames < 100000; ++frames) {
        const char* guide = battleGuideText(battle);
        const bool typing = battleScenePhase(scene) == BATTLE_SCENE_TYPING;
        // Key 0 means no key. Letters go in only while a word is being typed, so animation frames
        // and frames with an empty guide pass without input and stay out of the key count.
        const int32_t code = typing && guide[0] != '\0' ? guide[0] : 0;
        keys += code != 0;
        if (battleSceneTick(scene, code) == 0) {
            break;
        }
        const int32_t phase = battleScenePhase(scene);
        // A hit animation stands for some 200 frames, so a hit counts only on the frame where the
        // phase changes. The return to typing also updates lastPhase, which lets two hits of the
        // same kind count twice.
        if (phase != lastPhase) {
            attacks += phase == BATTLE_SCENE_OPPONENT_HIT;
            specials += phase == BATTLE_SCENE_SPECIAL;
            ASSERT_NE(phase, BATTLE_SCENE_PLAYER_HIT) << "the word's time ran out";
            ASSERT_NE(phase, BATTLE_SCENE_LOST);
            lastPhase = phase;
        }
        headlessAdvanceClock(10);
    }
    EXPECT_LT(frames, 100000);
    EXPECT_EQ(battleSceneWon(scene), 1);
    // Three clean words take 4 + 4 + 8 = 16, so 24 words take 128. The last three take 16 from the
    // remaining 12, which ends at -4 and not at 0.
    EXPECT_LE(battleHitPoints(battle, BATTLE_OPPONENT), 0);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_PLAYER), 140);
    // 140 hit points at 4 a hit, 8 for every third word: 27 words.
    EXPECT_EQ(attacks + specials, 27);
    EXPECT_EQ(specials, 9);
    EXPECT_GT(keys, 27);
    EXPECT_EQ(battleSceneOpponentNumber(scene), 3);
    EXPECT_STREQ(battleSceneNextScript(scene), "mixperfect");
    // The win was seen and heard.
    ASSERT_FALSE(headlessSoundsPlayed().empty());
    const auto& last = headlessSoundsPlayed().back();
    EXPECT_EQ(std::string(last.begin(), last.end()), fixtureSound(2));
    EXPECT_EQ(battleSceneTick(scene, 'a'), 0);
}

TEST_F(BattlePlayTest, DoingNothingLosesTheFight) {
    create();
    Battle* battle = battleSceneBattle(scene);
    int frames = 0;
    int hits = 0;
    int32_t lastPhase = BATTLE_SCENE_TYPING;
    // The tick runs before the clock step, so frames holds the ticks that returned 1. The cap
    // turns a fight that never ends into a failed check below.
    while (battleSceneTick(scene, 0) == 1 && frames < 200000) {
        ++frames;
        headlessAdvanceClock(10);
        const int32_t phase = battleScenePhase(scene);
        if (phase != lastPhase) {
            hits += phase == BATTLE_SCENE_PLAYER_HIT;
            ASSERT_NE(phase, BATTLE_SCENE_OPPONENT_HIT);
            lastPhase = phase;
        }
    }
    EXPECT_LT(frames, 200000);
    EXPECT_EQ(battleSceneWon(scene), 0);
    // 140 hit points at 4 a time-out make 35 hits and land exactly on 0.
    EXPECT_EQ(hits, 35);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_PLAYER), 0);
    EXPECT_EQ(battleHitPoints(battle, BATTLE_OPPONENT), 140);
    EXPECT_STREQ(battleSceneNextScript(scene), "mixnext");
    const auto& last = headlessSoundsPlayed().back();
    EXPECT_EQ(std::string(last.begin(), last.end()), fixtureSound(3));
}

} // namespace
