// The bundled game's story opponents, each fought to the end on the headless
// backend by typing what the guide shows: every word drawn must be typeable
// with the bundled kana table, and every fight must be won without a time-out.
// Skipped when the game data has not been built.

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "battle_test_env.h"
#include "support/tar_writer.h"

#include <string>

namespace {

class BundledFightTest : public BattleTestBase {};

TEST_F(BundledFightTest, EveryStoryOpponentCanBeBeatenByTypingTheGuide) {
    const std::string source = TAVINE_DATA_DIR;
    for (const char* name : {"ga", "wa", "ta", "type"}) {
        const std::string bytes = readBytesFromFile(source + "/" + name);
        if (bytes.empty()) {
            GTEST_SKIP() << "no built game data in " << source;
        }
        ASSERT_TRUE(writeBytesToFile(name, bytes));
    }
    kanaTableReset();
    ASSERT_EQ(kanaTableLoad(), 1);
    openWindow();
    for (const char* opponent : {"ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7"}) {
        SCOPED_TRACE(opponent);
        BattleScene* scene = battleSceneCreate("s0a", opponent);
        ASSERT_NE(scene, nullptr);
        battleTestShownSurface() = battleSceneScreen(scene);
        Battle* battle = battleSceneBattle(scene);
        EXPECT_GT(battle->wordCount, 0);
        int frames = 0;
        bool timedOut = false;
        for (; frames < 200000; ++frames) {
            const bool typing = battleScenePhase(scene) == BATTLE_SCENE_TYPING;
            const char* guide = battleGuideText(battle);
            const int32_t code = typing && guide[0] != '\0' ? guide[0] : 0;
            if (battleSceneTick(scene, code) == 0) {
                break;
            }
            if (battleScenePhase(scene) == BATTLE_SCENE_PLAYER_HIT && !timedOut) {
                timedOut = true;
                ADD_FAILURE() << "a word ran out of time: " << battleDisplayText(battle);
            }
            headlessAdvanceClock(10);
        }
        EXPECT_LT(frames, 200000);
        EXPECT_EQ(battleSceneWon(scene), 1);
        EXPECT_GT(battleSceneOpponentNumber(scene), 0);
        battleTestShownSurface() = nullptr;
        battleSceneDestroy(scene);
    }
}

} // namespace
