// The battle screen on the headless backend: what each phase draws and plays,
// when it ends, the hit-point icons, the time bar, blinking, and that the
// window is only asked to repaint after a visible change.

#include "battle/battle_scene.h"

#include "battle/battle.h"
#include "battle_test_env.h"
#include "shell/random.h"
#include "support/tar_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t START = 10000;

class BattleSceneTest : public BattleTestBase {
protected:
    void TearDown() override {
        if (scene != nullptr) {
            battleSceneDestroy(scene);
        }
        BattleTestBase::TearDown();
    }

    void create(const char* opponent = "e01", const char* player = "s0a") {
        writeData();
        openWindow();
        headlessSetClock(START);
        scene = battleSceneCreate(player, opponent);
        ASSERT_NE(scene, nullptr);
        battle = battleSceneBattle(scene);
        battleTestShownSurface() = battleSceneScreen(scene);
    }

    // The presented frame.
    FixtureColor shown(int32_t x, int32_t y) const {
        const HeadlessFrame& frame = headlessLastFrame();
        return FixtureColor{frame.red(x, y), frame.green(x, y), frame.blue(x, y)};
    }
    // The screen surface, presented or not.
    FixtureColor onScreen(int32_t x, int32_t y) {
        Surface* s = battleSceneScreen(scene);
        return FixtureColor{static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'r')),
                            static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'g')),
                            static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'b'))};
    }
    // Middle of a portrait, away from the wink's eyes.
    FixtureColor portrait(int32_t side) const { return shown(side == 0 ? 20 : 346, 300); }
    FixtureColor eyes(int32_t side) const { return shown((side == 0 ? 0 : 326) + 150, 83 + 80); }
    FixtureColor letters(int32_t side) const { return shown((side == 0 ? 0 : 326) + 100, 83 + 30); }

    size_t soundCount() const { return headlessSoundsPlayed().size(); }
    std::string lastSound() const {
        const auto& played = headlessSoundsPlayed();
        return played.empty() ? std::string() : std::string(played.back().begin(), played.back().end());
    }

    int tick(int32_t code = 0) { return battleSceneTick(scene, code); }

    // Types the current word along its guide until the scene leaves typing.
    void typeWord() {
        for (int guard = 0; guard < 50 && battleScenePhase(scene) == BATTLE_SCENE_TYPING; ++guard) {
            const char* guide = battleGuideText(battle);
            tick(guide[0] != '\0' ? guide[0] : 0);
        }
    }

    // Runs an animation phase to its end: it ends on the first tick more than
    // 2000 ms after it began.
    void finishPhase() {
        headlessAdvanceClock(2001);
        tick();
    }

    BattleScene* scene = nullptr;
    Battle* battle = nullptr;
};

TEST_F(BattleSceneTest, CreateDrawsFrameAndPlatesAndStartsTheMusic) {
    create();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_TYPING);
    EXPECT_EQ(battleSceneWon(scene), 0);
    EXPECT_EQ(battleSceneOpponentNumber(scene), 7);
    EXPECT_STREQ(battleSceneNextScript(scene), "e01perfect");
    // Frame, plates over it (their key left out), no portraits yet.
    EXPECT_EQ(onScreen(5, 5), FIXTURE_FRAME);
    EXPECT_EQ(onScreen(75 + 100, 50 + 20), FIXTURE_PLATE[0]);
    EXPECT_EQ(onScreen(390 + 100, 50 + 20), FIXTURE_PLATE[1]);
    EXPECT_EQ(onScreen(75 + 2, 50 + 2), FIXTURE_FRAME);
    EXPECT_EQ(onScreen(20, 300), FIXTURE_FRAME);
    // The opponent's song.
    ASSERT_EQ(headlessMusicFilesOpened().size(), 1u);
    const std::string song(headlessMusicFilesOpened()[0].begin(), headlessMusicFilesOpened()[0].end());
    EXPECT_EQ(song, fixtureMidi(1));
    EXPECT_EQ(headlessPresentCount(), 0);
}

TEST_F(BattleSceneTest, FirstTickDrawsPortraitsAndTheHud) {
    create();
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(headlessPresentCount(), 1);
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_STAND));
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_STAND));
    EXPECT_EQ(eyes(0), fixturePoseColor(0, POSE_STAND));
    // 40 units: x 16 to 175 red.
    EXPECT_EQ(shown(16, 450), (FixtureColor{255, 0, 0}));
    EXPECT_EQ(shown(175, 463), (FixtureColor{255, 0, 0}));
    EXPECT_EQ(shown(176, 450), FIXTURE_FRAME);
    // Some dark text pixels in the word and guide lines.
    auto darkIn = [&](int32_t y0) {
        for (int32_t y = y0; y < y0 + 20; ++y) {
            for (int32_t x = 19; x < 200; ++x) {
                if (shown(x, y).red < 20 && shown(x, y).green < 20 && shown(x, y).blue < 20) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(darkIn(362));
    EXPECT_TRUE(darkIn(396));
    EXPECT_EQ(soundCount(), 0u);
}

TEST_F(BattleSceneTest, NothingChangedNothingPresented) {
    create();
    tick();
    const int64_t presents = headlessPresentCount();
    const int64_t requests = headlessPaintRequests();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tick(), 1);
    }
    EXPECT_EQ(headlessPresentCount(), presents);
    EXPECT_EQ(headlessPaintRequests(), requests);
    // The clock moving without changing the time left (20 units a second) is no change.
    headlessAdvanceClock(49);
    tick();
    EXPECT_EQ(headlessPresentCount(), presents);
    headlessAdvanceClock(1);
    tick();
    EXPECT_EQ(headlessPresentCount(), presents + 1);
    EXPECT_EQ(shown(171, 450), (FixtureColor{255, 0, 0}));
    EXPECT_EQ(shown(172, 450), FIXTURE_FRAME); // 39 units
}

TEST_F(BattleSceneTest, KeysPlayTheirSounds) {
    create();
    tick();
    EXPECT_EQ(tick('a'), 1);
    ASSERT_EQ(soundCount(), 1u);
    EXPECT_EQ(lastSound(), fixtureSound(0));
    EXPECT_EQ(tick('x'), 1);
    ASSERT_EQ(soundCount(), 2u);
    EXPECT_EQ(lastSound(), fixtureSound(1));
    // The next tick shows the bar shortened by the miss (4 units).
    const int64_t presents = headlessPresentCount();
    tick();
    EXPECT_EQ(headlessPresentCount(), presents + 1);
    EXPECT_EQ(shown(16 + 4 * 35, 450), (FixtureColor{255, 0, 0}));
    EXPECT_EQ(shown(16 + 4 * 36, 450), FIXTURE_FRAME);
}

TEST_F(BattleSceneTest, SoundOffPlaysNothing) {
    create();
    toggleOption(OPTION_SOUND);
    tick();
    tick('a');
    tick('x');
    EXPECT_EQ(soundCount(), 0u);
    // Switched on again, the next effect sounds at once.
    toggleOption(OPTION_SOUND);
    tick('x');
    ASSERT_EQ(soundCount(), 1u);
    EXPECT_EQ(lastSound(), fixtureSound(1));
}

TEST_F(BattleSceneTest, OpponentHitAnimation) {
    create();
    tick();
    typeWord();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_OPPONENT_HIT);
    // The finishing key plays no typing sound.
    EXPECT_EQ(soundCount(), 4u); // a, i, u, e
    const int64_t presents = headlessPresentCount();
    tick();
    EXPECT_EQ(headlessPresentCount(), presents + 1);
    EXPECT_EQ(lastSound(), fixtureSound(5));
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_ATTACK));
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_STAND));
    // The icons show the damage at once: 136 is still 14 icons; the bar and
    // texts are cleared while the animation runs.
    EXPECT_EQ(shown(16, 450), FIXTURE_FRAME);
    headlessAdvanceClock(500);
    tick();
    EXPECT_EQ(headlessPresentCount(), presents + 1);
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_STAND));
    headlessAdvanceClock(1);
    tick();
    EXPECT_EQ(headlessPresentCount(), presents + 2);
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_DAMAGE));
    headlessAdvanceClock(1499); // 2000 ms after the start
    tick();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_OPPONENT_HIT);
    headlessAdvanceClock(1);
    tick();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_TYPING);
    EXPECT_EQ(headlessPresentCount(), presents + 2);
    // Back to typing: both portraits standing again, a new word and its time.
    tick();
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_STAND));
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_STAND));
    EXPECT_EQ(shown(175, 450), (FixtureColor{255, 0, 0}));
    EXPECT_EQ(battleTimeLeft(battle), 40);
}

TEST_F(BattleSceneTest, AnimationTimesSurviveTheClockWrap) {
    // The phase begins 256 ms before the clock wraps: its 500 and 2000 ms
    // fall due after the wrap, not at once.
    writeData();
    openWindow();
    headlessSetClock(0xFFFFFF00u);
    scene = battleSceneCreate("s0a", "e01");
    ASSERT_NE(scene, nullptr);
    battle = battleSceneBattle(scene);
    battleTestShownSurface() = battleSceneScreen(scene);
    tick();
    typeWord();
    ASSERT_EQ(battleScenePhase(scene), BATTLE_SCENE_OPPONENT_HIT);
    tick();
    tick();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_OPPONENT_HIT);
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_STAND));
    headlessAdvanceClock(501);
    tick();
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_DAMAGE));
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_OPPONENT_HIT);
    headlessAdvanceClock(1500); // 2001 ms in all
    tick();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_TYPING);
}

TEST_F(BattleSceneTest, PlayerHitAnimation) {
    create();
    tick();
    headlessAdvanceClock(2000);
    tick();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_PLAYER_HIT);
    tick();
    EXPECT_EQ(lastSound(), fixtureSound(6));
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_ATTACK));
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_STAND));
    headlessAdvanceClock(501);
    tick();
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_DAMAGE));
    finishPhase();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_TYPING);
}

TEST_F(BattleSceneTest, SpecialAnimation) {
    create();
    tick();
    for (int word = 0; word < 2; ++word) {
        typeWord();
        ASSERT_EQ(battleScenePhase(scene), BATTLE_SCENE_OPPONENT_HIT);
        tick();
        finishPhase();
        tick();
    }
    typeWord();
    ASSERT_EQ(battleScenePhase(scene), BATTLE_SCENE_SPECIAL);
    tick();
    EXPECT_EQ(lastSound(), fixtureSound(4));
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_SPECIAL));
    EXPECT_EQ(letters(0), FIXTURE_SPECIAL_LETTERS);
    EXPECT_EQ(shown(2, 83 + 2), fixturePoseColor(0, POSE_SPECIAL)); // the lettering's key is left out
    headlessAdvanceClock(501);
    tick();
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_DAMAGE));
    EXPECT_EQ(battleHitPoints(battle, 1), 140 - 16);
    finishPhase();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_TYPING);
}

TEST_F(BattleSceneTest, WonFight) {
    create();
    tick();
    battle->profiles[1].hitPoints = 4;
    typeWord();
    tick();
    finishPhase();
    EXPECT_EQ(tick(), 1); // the battle reports the win now
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_WON);
    const size_t sounds = soundCount();
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(soundCount(), sounds + 1);
    EXPECT_EQ(lastSound(), fixtureSound(2));
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_WIN));
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_LOSE));
    EXPECT_EQ(letters(0), FIXTURE_WIN_LETTERS);
    EXPECT_EQ(letters(1), FIXTURE_LOSE_LETTERS);
    headlessAdvanceClock(2000);
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(battleSceneWon(scene), 0);
    headlessAdvanceClock(1);
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_FINISHED);
    EXPECT_EQ(battleSceneWon(scene), 1);
    const int64_t presents = headlessPresentCount();
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(tick('a'), 0);
    EXPECT_EQ(headlessPresentCount(), presents);
    EXPECT_STREQ(battleSceneNextScript(scene), "e01perfect");
}

TEST_F(BattleSceneTest, LostFight) {
    create();
    tick();
    battle->profiles[0].hitPoints = 4;
    headlessAdvanceClock(2000);
    tick();
    tick();
    finishPhase();
    tick();
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_LOST);
    tick();
    EXPECT_EQ(lastSound(), fixtureSound(3));
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_LOSE));
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_WIN));
    EXPECT_EQ(letters(0), FIXTURE_LOSE_LETTERS);
    EXPECT_EQ(letters(1), FIXTURE_WIN_LETTERS);
    finishPhase();
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(battleSceneWon(scene), 0);
    EXPECT_STREQ(battleSceneNextScript(scene), "e01next");
}

// The word box as the closing should show it: the frame's colour with the
// two lines of figures drawn in the scene's font.
std::vector<FixtureColor> expectedWordBox(const std::string& line1, const std::string& line2) {
    Surface* s = surfaceCreate(640, 480);
    surfaceFillRect(s, 16, 359, 608, 69, FIXTURE_FRAME.red, FIXTURE_FRAME.green, FIXTURE_FRAME.blue);
    surfaceSetFont(s, 20);
    surfaceDrawText(s, line1.c_str(), 19, 362, 608);
    surfaceDrawText(s, line2.c_str(), 19, 396, 608);
    std::vector<FixtureColor> box;
    for (int32_t y = 359; y < 428; ++y) {
        for (int32_t x = 16; x < 624; ++x) {
            box.push_back(FixtureColor{static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'r')),
                                       static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'g')),
                                       static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'b'))});
        }
    }
    surfaceReleaseFont(s);
    surfaceDestroy(s);
    return box;
}

// The closing shows the fight's figures in the word box, with the marks of
// new bests when the flow hands them over, and keeps its timing.
TEST_F(BattleSceneTest, ClosingShowsTheFiguresInTheWordBox) {
    create();
    tick();
    battle->profiles[1].hitPoints = 4;
    headlessAdvanceClock(300);
    tick('z');                      // one wrong key
    for (const char key : std::string("aiueo")) {
        headlessAdvanceClock(150); // 4 timed keys in 600 ms: 400 a minute
        tick(key);
    }
    ASSERT_EQ(battleScenePhase(scene), BATTLE_SCENE_OPPONENT_HIT);
    tick();
    finishPhase();
    EXPECT_EQ(battleSceneDecided(scene), 0);
    tick();
    ASSERT_EQ(battleScenePhase(scene), BATTLE_SCENE_WON);
    EXPECT_EQ(battleSceneDecided(scene), 1);
    battleSceneMarkBests(scene, BATTLE_SCENE_BEST_SPEED);
    const int64_t presents = headlessPresentCount();
    tick();
    EXPECT_EQ(headlessPresentCount(), presents + 1); // one picture: poses, lettering and figures
    // 打鍵/分 400★新記録　正確率 83.3％　ミス 1 / 完了した言葉 1　最長連続 0
    const auto box = [&] {
        std::vector<FixtureColor> out;
        for (int32_t y = 359; y < 428; ++y) {
            for (int32_t x = 16; x < 624; ++x) {
                out.push_back(shown(x, y));
            }
        }
        return out;
    };
    const std::string speed = "\x91\xC5\x8C\xAE/\x95\xAA 400";
    const std::string rest = "\x81@\x90\xB3\x8Am\x97\xA6 83.3\x81\x93\x81@\x83~\x83X 1";
    const std::string words = "\x8A\xAE\x97\xB9\x82\xB5\x82\xBD\x8C\xBE\x97t 1\x81@\x8D\xC5\x92\xB7\x98" "A\x91\xB1 0";
    const std::string best = " \x81\x9A\x90V\x8BL\x98^";
    EXPECT_TRUE(box() == expectedWordBox(speed + best + rest, words));
    EXPECT_EQ(portrait(0), fixturePoseColor(0, POSE_WIN));
    // Marks handed over while the closing stands are shown at once.
    battleSceneMarkBests(scene, BATTLE_SCENE_BEST_SPEED | BATTLE_SCENE_BEST_ACCURACY);
    EXPECT_EQ(headlessPresentCount(), presents + 2);
    EXPECT_TRUE(box() == expectedWordBox(speed + best + "\x81@\x90\xB3\x8Am\x97\xA6 83.3\x81\x93" + best +
                                             "\x81@\x83~\x83X 1",
                                         words));
    battleSceneMarkBests(scene, 0);
    EXPECT_TRUE(box() == expectedWordBox(speed + rest, words));
    // The closing still ends 2000 ms after it began, whatever keys come.
    headlessAdvanceClock(1999);
    EXPECT_EQ(tick('a'), 1);
    headlessAdvanceClock(2);
    tick(2);
    EXPECT_EQ(battleScenePhase(scene), BATTLE_SCENE_FINISHED);
    EXPECT_EQ(battleSceneWon(scene), 1);
}

struct IconCase {
    int32_t hitPoints;
    int32_t playerIcons;
    int32_t opponentIcons;
};

TEST_F(BattleSceneTest, HitPointIcons) {
    create();
    // One icon per started ten; the player's row ends at the screen's left
    // edge after 14 icons, the opponent's is cut at the right edge after 15.
    // At 0 or below the fight is over, and the closing animation shows the
    // rows (no icons).
    const IconCase cases[] = {{140, 14, 14}, {131, 14, 14}, {130, 13, 13}, {1, 1, 1},
                              {2000000000, 14, 15}, {0, 0, 0}, {-7, 0, 0}};
    for (const IconCase& c : cases) {
        SCOPED_TRACE("hit points " + std::to_string(c.hitPoints));
        battleSceneDestroy(scene);
        scene = battleSceneCreate("s0a", "e01");
        ASSERT_NE(scene, nullptr);
        battle = battleSceneBattle(scene);
        battleTestShownSurface() = battleSceneScreen(scene);
        battle->profiles[0].hitPoints = c.hitPoints;
        battle->profiles[1].hitPoints = c.hitPoints;
        tick();
        if (c.hitPoints <= 0) {
            ASSERT_EQ(battleScenePhase(scene), BATTLE_SCENE_WON);
            tick();
        }
        for (int32_t i = 0; i < 14; ++i) {
            EXPECT_EQ(shown(290 - 21 * i + 10, 15 + 12), i < c.playerIcons ? FIXTURE_NOTE : FIXTURE_FRAME)
                << "player icon " << i;
        }
        for (int32_t i = 0; i < 15; ++i) {
            EXPECT_EQ(shown(330 + 21 * i + 10, 15 + 12), i < c.opponentIcons ? FIXTURE_NOTE : FIXTURE_FRAME)
                << "opponent icon " << i;
        }
        // The icon's keyed corner shows the frame.
        EXPECT_EQ(shown(290, 15), FIXTURE_FRAME);
    }
}

TEST_F(BattleSceneTest, IconsFollowTheHits) {
    create();
    tick();
    battle->profiles[1].hitPoints = 21; // 3 icons; a hit of 4 leaves 17: 2 icons
    battle->redraw[BATTLE_REDRAW_HIT_POINTS] = 1;
    battle->changed = 1;
    tick();
    EXPECT_EQ(shown(330 + 21 * 2 + 10, 27), FIXTURE_NOTE);
    typeWord();
    tick();
    EXPECT_EQ(shown(330 + 21 * 1 + 10, 27), FIXTURE_NOTE);
    EXPECT_EQ(shown(330 + 21 * 2 + 10, 27), FIXTURE_FRAME);
}

TEST_F(BattleSceneTest, TimeBarIsClippedAtTheScreensEdge) {
    data.addCharacter("long", {{"time", "80"}}); // 80 x 10 / 5 = 160 units
    create("e01", "long");
    tick();
    EXPECT_EQ(battleTimeLeft(battle), 160);
    for (int32_t x = 16; x < 640; x += 4) {
        ASSERT_EQ(shown(x, 443), (FixtureColor{255, 0, 0})) << x;
    }
    EXPECT_EQ(shown(639, 463), (FixtureColor{255, 0, 0}));
    // Nothing spilled into the next rows or the left margin.
    EXPECT_EQ(shown(5, 444), FIXTURE_FRAME);
    EXPECT_EQ(shown(5, 442), FIXTURE_FRAME);
    EXPECT_EQ(shown(100, 442), FIXTURE_FRAME);
    EXPECT_EQ(shown(100, 464), FIXTURE_FRAME);
}

class BlinkTest : public BattleSceneTest {
protected:
    // The intervals the scene draws: after the battle's seed, one value for
    // the word, then the player's interval, then the opponent's.
    void expectIntervals() {
        randomSeed(1234567);
        randomNext();
        playerInterval = 1000 + randomScale(randomNext(), 2000);
        opponentInterval = 1000 + randomScale(randomNext(), 2000);
    }
    int32_t playerInterval = 0;
    int32_t opponentInterval = 0;
};

TEST_F(BlinkTest, WinksComeAtRandomIntervalsAndLast100Ms) {
    create();
    battle->profiles[1].speed = 0; // the word's time stands still
    tick();
    expectIntervals();
    ASSERT_GE(playerInterval, 1000);
    ASSERT_LT(playerInterval, 3000);
    // Make the player's wink come first.
    const uint32_t first = static_cast<uint32_t>(std::min(playerInterval, opponentInterval));
    const int32_t side = playerInterval <= opponentInterval ? 0 : 1;
    headlessSetClock(START + first);
    tick();
    EXPECT_EQ(eyes(side), fixturePoseColor(side, POSE_STAND));
    const int64_t presents = headlessPresentCount();
    headlessSetClock(START + first + 1);
    tick();
    EXPECT_EQ(headlessPresentCount(), presents + 1);
    EXPECT_EQ(eyes(side), fixturePoseColor(side, POSE_WINK));
    EXPECT_EQ(portrait(side), fixturePoseColor(side, POSE_STAND)); // only the eyes change
    headlessSetClock(START + first + 1 + 100);
    tick();
    EXPECT_EQ(eyes(side), fixturePoseColor(side, POSE_WINK));
    headlessSetClock(START + first + 1 + 101);
    tick();
    EXPECT_EQ(eyes(side), fixturePoseColor(side, POSE_STAND));
}

TEST_F(BlinkTest, BlinkingOffStartsNoWinkButEndsOneUnderWay) {
    create();
    battle->profiles[1].speed = 0; // the word's time stands still
    tick();
    // Both have winked by 3000 ms.
    headlessSetClock(START + 3000);
    tick();
    EXPECT_EQ(eyes(0), fixturePoseColor(0, POSE_WINK));
    EXPECT_EQ(eyes(1), fixturePoseColor(1, POSE_WINK));
    toggleOption(OPTION_BLINK);
    headlessSetClock(START + 3101);
    tick();
    EXPECT_EQ(eyes(0), fixturePoseColor(0, POSE_STAND));
    EXPECT_EQ(eyes(1), fixturePoseColor(1, POSE_STAND));
    // No new wink, however long, and nothing to present.
    const int64_t presents = headlessPresentCount();
    for (uint32_t t = 3200; t < 12000; t += 400) {
        headlessSetClock(START + t);
        tick();
        ASSERT_EQ(eyes(0), fixturePoseColor(0, POSE_STAND)) << t;
        ASSERT_EQ(eyes(1), fixturePoseColor(1, POSE_STAND)) << t;
    }
    EXPECT_EQ(headlessPresentCount(), presents);
}

TEST_F(BattleSceneTest, MissingPicturesFallBackOrAreLeftOut) {
    data.removePicture("e01_damage.bgz");
    data.removePicture("s0a_name.bgz");
    data.removePicture("winfont.bgz");
    data.removeSound("attack.wgz");
    create();
    EXPECT_EQ(onScreen(75 + 100, 50 + 20), FIXTURE_FRAME);
    tick();
    typeWord();
    const size_t sounds = soundCount();
    tick();
    EXPECT_EQ(soundCount(), sounds); // no attack sound
    headlessAdvanceClock(501);
    tick();
    EXPECT_EQ(portrait(1), fixturePoseColor(1, POSE_STAND)); // damage picture missing
}

TEST_F(BattleSceneTest, NoArchivesStillMakeAScene) {
    writeData();
    std::remove("ga");
    std::remove("wa");
    openWindow();
    scene = battleSceneCreate("s0a", "e01");
    ASSERT_NE(scene, nullptr);
    battle = battleSceneBattle(scene);
    battleTestShownSurface() = battleSceneScreen(scene);
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(tick('a'), 1);
    EXPECT_EQ(soundCount(), 0u);
    EXPECT_EQ(onScreen(5, 5), (FixtureColor{0, 0, 0}));
    EXPECT_EQ(onScreen(20, 450), (FixtureColor{255, 0, 0}));
}

TEST_F(BattleSceneTest, DestroyStopsEffectsButNotTheMusic) {
    create();
    tick();
    tick('a');
    const int32_t stops = headlessSoundStops();
    const size_t musicCalls = headlessMusicCalls().size();
    battleSceneDestroy(scene);
    scene = nullptr;
    EXPECT_GT(headlessSoundStops(), stops);
    EXPECT_EQ(headlessMusicCalls().size(), musicCalls);
}

TEST_F(BattleSceneTest, NullSceneIsHarmless) {
    EXPECT_EQ(battleSceneTick(nullptr, 'a'), 0);
    EXPECT_EQ(battleSceneWon(nullptr), 0);
    EXPECT_EQ(battleSceneScreen(nullptr), nullptr);
    battleSceneDestroy(nullptr);
}

} // namespace
