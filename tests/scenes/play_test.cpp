// Whole games played through the shell's frame loop on the headless backend:
// the fixture's three chapters, then the extras and the staff battle they
// unlock; and the bundled game, every chapter, extra and staff scene.

#include "scene_test_env.h"

#include "scenes/progress.h"
#include "support/play_driver.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

namespace {

class PlayTest : public SceneTest {};

TEST_F(PlayTest, TheFixtureGameIsPlayedToTheEndAndUnlocksEverything) {
    ASSERT_TRUE(writeData());
    const std::vector<PlayGoal> plan = {
        {TITLE_STORY, 0}, {TITLE_STORY, 1}, {TITLE_STORY, 2},   // the story: progress 1, 2, 7
        {TITLE_EXTRAS, 0}, {TITLE_EXTRAS, 1}, {TITLE_EXTRAS, 2}, // extras: a battle, an end, a battle
        {TITLE_TRAINING, 1},                                     // training against c2
        {TITLE_STAFF, 0}, {TITLE_STAFF, 1},                      // a staff scene, the staff battle
        {TITLE_STAFF, 1},                                        // and with progress 8 its last words
    };
    const PlayReport report = playGame(plan);
    EXPECT_TRUE(report.completed) << report.failure;
    EXPECT_EQ(report.heldMismatches, 0);
    EXPECT_EQ(readProgress(), 8);
    ASSERT_EQ(report.battles.size(), 7u);
    const int32_t numbers[] = {1, 2, 7, 1, 2, 2, 8};
    const int32_t modes[] = {SCENE_STORY_TO_BATTLE, SCENE_STORY_TO_BATTLE, SCENE_STORY_TO_BATTLE,
                             SCENE_EXTRAS_TO_BATTLE, SCENE_EXTRAS_TO_BATTLE, SCENE_TRAINING_BATTLE,
                             SCENE_STAFF_BATTLE};
    for (size_t i = 0; i < report.battles.size(); ++i) {
        EXPECT_EQ(report.battles[i].opponentNumber, numbers[i]) << i;
        EXPECT_EQ(report.battles[i].modeState, modes[i]) << i;
        EXPECT_TRUE(report.battles[i].won) << i;
    }
    for (int32_t state : {SCENE_LOGO, SCENE_TO_TITLE, SCENE_TITLE, SCENE_TITLE_TO_LIST, SCENE_STORY_LIST,
                          SCENE_STORY_EVENT, SCENE_STORY_TO_BATTLE, SCENE_STORY_BATTLE, SCENE_STORY_BATTLE_OUT,
                          SCENE_STORY_TO_EVENT, SCENE_TRAINING_LIST, SCENE_TRAINING_BATTLE,
                          SCENE_TRAINING_TO_LIST, SCENE_EXTRAS_LIST, SCENE_EXTRAS_EVENT, SCENE_EXTRAS_TO_BATTLE,
                          SCENE_EXTRAS_BATTLE, SCENE_STAFF_LIST, SCENE_STAFF_EVENT, SCENE_STAFF_TO_LIST,
                          SCENE_STAFF_BATTLE}) {
        EXPECT_TRUE(playVisited(report, state)) << "state " << state;
    }
    EXPECT_EQ(report.messageBoxes, 0u);
}

TEST_F(PlayTest, ABundledGameIsPlayedThroughEveryChapterExtraAndStaffScene) {
    const std::filesystem::path data(TAVINE_DATA_DIR);
    if (!std::filesystem::exists(data / "ta")) {
        GTEST_SKIP() << "no built game data in " << data;
    }
    for (const char* name : {"ga", "wa", "ta", "type"}) {
#ifdef _WIN32
        std::filesystem::copy_file(data / name, name); // links need rights a player may not have
#else
        ASSERT_EQ(symlink((data / name).c_str(), name), 0) << name;
#endif
    }
    std::vector<PlayGoal> plan;
    for (int32_t chapter = 0; chapter < 7; ++chapter) {
        plan.push_back({TITLE_STORY, chapter});
    }
    plan.push_back({TITLE_STAFF, 3}); // the staff battle
    for (int32_t episode = 0; episode < 6; ++episode) {
        plan.push_back({TITLE_EXTRAS, episode});
    }
    plan.push_back({TITLE_STAFF, 0});
    // 20 ms a frame: the waits take half the frames, and one key a frame is
    // still far faster than any word's time runs out.
    PlayOptions options;
    options.millisecondsPerFrame = 20;
    const PlayReport report = playGame(plan, options);
    EXPECT_TRUE(report.completed) << report.failure;
    EXPECT_EQ(report.heldMismatches, 0);
    EXPECT_EQ(readProgress(), 8);
    int32_t story = 0;
    for (const PlayBattleRecord& battle : report.battles) {
        EXPECT_TRUE(battle.won) << "opponent " << battle.opponentNumber;
        story += battle.modeState == SCENE_STORY_TO_BATTLE ? 1 : 0;
    }
    EXPECT_EQ(story, 7);
    EXPECT_TRUE(playVisited(report, SCENE_STAFF_BATTLE));
    EXPECT_TRUE(playVisited(report, SCENE_EXTRAS_BATTLE));
}

} // namespace
