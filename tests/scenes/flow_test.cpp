// The scene flow: the logo, the way to the title, Escape from each list,
// the story's end over its last event, extras without a wipe, the progress
// rules of each mode, staff mode by progress, and the quit path in every
// state (releasing exactly what the state holds; later ticks do nothing).

#include "scene_test_env.h"

#include "scenes/progress.h"
#include "scenes/records.h"
#include "support/play_driver.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Returns a marker text, not an empty string, for a file that cannot be opened, so a comparison
// tells a missing file from an empty one and the failure output shows which it was. Binary mode
// matters because the progress file is compared as a raw byte.
std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FlowTest : public SceneTest {
protected:
    // One press is one latched key and the one tick that takes it. A state that ignores the key
    // still uses it up, so a key pressed too early is lost, not saved for the next tick.
    void press(int32_t key) {
        latchKey(key);
        sceneTick(SCENE_KEEP);
    }
    // Runs the wipe to its end without ticking the scene, so the state is still the wiping one
    // when this returns; callers need one more sceneTick to move on. The check at the top keeps it
    // from passing quietly where no wipe was started. As with the other helpers, a failed ASSERT
    // leaves only the helper, so tests check the state again afterwards.
    void finishWipe() {
        ASSERT_EQ(wipeActive(), 1);
        while (wipeActive() != 0) {
            wipeStep();
        }
    }
    void toTitle() {
        sceneTick(SCENE_START);
        ASSERT_EQ(sceneState(), SCENE_LOGO);
        // One millisecond more than the logo's 2500, because the logo still stands when exactly
        // 2500 have passed.
        headlessAdvanceClock(2501);
        sceneTick(SCENE_KEEP);
        ASSERT_EQ(sceneState(), SCENE_TO_TITLE);
        finishWipe();
        sceneTick(SCENE_KEEP);
        ASSERT_EQ(sceneState(), SCENE_TITLE);
    }
    // Counts Down presses from the first entry, so it must be called on a freshly opened title:
    // entry 2 is Down, Down, Return. While the wipe runs both the title and the list are held. The
    // list reached depends on the entry, so checking it is left to the caller.
    void chooseTitleEntry(int32_t entry) {
        for (int32_t i = 0; i < entry; ++i) {
            press(PLATFORM_KEY_DOWN);
        }
        press(PLATFORM_KEY_RETURN);
        ASSERT_EQ(sceneState(), SCENE_TITLE_TO_LIST);
        EXPECT_EQ(sceneHeld(), SCENE_HOLDS_TITLE | SCENE_HOLDS_LIST | SCENE_HOLDS_BASE);
        finishWipe();
        sceneTick(SCENE_KEEP);
    }
    // Steps past the time in which an event drops keys. The tick makes the flow see the new time
    // before the test presses anything.
    void passPause() {
        headlessAdvanceClock(EVENT_OPENING_PAUSE + 1);
        sceneTick(SCENE_KEEP);
    }
    // Reads the screen that is current at the moment of the call, so during a wipe it shows what
    // the wipe has drawn so far.
    FixtureColor screenPixel(int32_t x, int32_t y) {
        const Surface* s = currentScreen();
        return FixtureColor{static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'r')),
                            static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'g')),
                            static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'b'))};
    }
    // Compares whole file contents with the fixture song of that tag and counts each opening. A
    // song started again therefore gives 2, which is how tests see that a list's music was
    // restarted.
    int32_t songsOpened(uint8_t tag) {
        const std::string song = fixtureMidi(tag);
        int32_t n = 0;
        for (const auto& bytes : headlessMusicFilesOpened()) {
            n += std::string(bytes.begin(), bytes.end()) == song ? 1 : 0;
        }
        return n;
    }
};

TEST_F(FlowTest, TheLogoStays2500MillisecondsWhateverIsPressed) {
    ASSERT_TRUE(writeData());
    // A start other than 0 separates "2500 ms since the logo appeared" from "the clock reads
    // 2500": in the loop below the clock gets to 3400 and the logo must still be there.
    headlessSetClock(1000);
    sceneTick(SCENE_START);
    ASSERT_EQ(sceneState(), SCENE_LOGO);
    EXPECT_EQ(sceneHeld(), SCENE_HOLDS_BASE);
    // The logo is ready before the music's SoundFont is read: that waits for
    // the first tick after the logo has been shown.
    EXPECT_TRUE(headlessMusicCalls().empty());
    sceneTick(SCENE_KEEP);
    ASSERT_FALSE(headlessMusicCalls().empty());
    EXPECT_EQ(headlessMusicCalls().front(), "init");
    // Two opposite corners of the logo and a pixel just outside each. The logo covers x 222 to 417
    // and y 192 to 287, both ends included, which is 196 by 96 pixels on black.
    EXPECT_EQ(screenPixel(222, 192), SCENE_LOGO_COLOR);
    EXPECT_EQ(screenPixel(417, 287), SCENE_LOGO_COLOR);
    EXPECT_EQ(screenPixel(221, 192), (FixtureColor{0, 0, 0}));
    EXPECT_EQ(screenPixel(418, 288), (FixtureColor{0, 0, 0}));
    // The presses fall at 1800, 2600 and 3400, that is 800, 1600 and 2400 ms into the logo, all
    // within its time.
    for (int32_t key : {PLATFORM_KEY_ESCAPE, PLATFORM_KEY_RETURN, PLATFORM_KEY_DOWN}) {
        headlessAdvanceClock(800);
        press(key);
        EXPECT_EQ(sceneState(), SCENE_LOGO);
    }
    // 3500 - 1000 is exactly 2500, which is not yet enough; the change needs 2501. The pair of
    // checks pins the limit to the millisecond.
    headlessSetClock(3500);
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(sceneState(), SCENE_LOGO);
    headlessSetClock(3501);
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(sceneState(), SCENE_TO_TITLE);
    EXPECT_EQ(sceneHeld(), SCENE_HOLDS_TITLE | SCENE_HOLDS_BASE);
    // The title comes in over the logo; the title music starts.
    EXPECT_EQ(songsOpened(101), 1);
    finishWipe();
    // This tick ends the wipe state and takes the key with it. If the key survived, the title
    // would act on Return and move on to a list.
    press(PLATFORM_KEY_RETURN); // dropped while the wipe state waits
    EXPECT_EQ(sceneState(), SCENE_TITLE);
    EXPECT_EQ(currentScreen(), titleScreen());
    EXPECT_EQ(screenPixel(10, 10), SCENE_TITLE_COLOR);
}

// A warning box shown over the logo stops the ticks while it is open; the
// logo's 2500 ms start again when the player has closed it.
TEST_F(FlowTest, TheLogoStandsItsWholeTimeAfterABoxOverIt) {
    ASSERT_TRUE(writeData());
    headlessSetClock(1000);
    sceneTick(SCENE_START);
    ASSERT_EQ(sceneState(), SCENE_LOGO);
    headlessSetClock(9000); // the box was open for eight seconds
    // Without this call the next tick would find 9000 - 1000 = 8000 ms gone and leave the logo at
    // once. The wait now counts from 9000, so 11500 is the last moment of the logo and 11501 is
    // past it.
    sceneRestartLogoWait();
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(sceneState(), SCENE_LOGO);
    headlessSetClock(11500);
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(sceneState(), SCENE_LOGO);
    headlessSetClock(11501);
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(sceneState(), SCENE_TO_TITLE);
    // Past the logo it changes nothing.
    finishWipe();
    sceneTick(SCENE_KEEP);
    ASSERT_EQ(sceneState(), SCENE_TITLE);
    sceneRestartLogoWait();
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(sceneState(), SCENE_TITLE);
}

TEST_F(FlowTest, EscapeFromEachListReturnsToTheTitleOverTheListsPicture) {
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(writeProgressByte(7));
    // In the order of the title's entries, so the index is also the number of Down presses that
    // leads to the list.
    const int32_t lists[4] = {SCENE_STORY_LIST, SCENE_TRAINING_LIST, SCENE_EXTRAS_LIST, SCENE_STAFF_LIST};
    toTitle();
    for (int32_t entry = 0; entry < 4; ++entry) {
        chooseTitleEntry(entry);
        ASSERT_EQ(sceneState(), lists[entry]);
        EXPECT_EQ(sceneHeld(), SCENE_HOLDS_LIST | SCENE_HOLDS_BASE);
        EXPECT_EQ(currentScreen(), selectScreen());
        press(PLATFORM_KEY_ESCAPE);
        EXPECT_EQ(sceneState(), SCENE_TO_TITLE) << entry;
        // The list is already released when the wipe begins, yet its picture is still on the
        // screen below. This differs from the end of the story, where the event stays held until
        // the wipe is over.
        EXPECT_EQ(sceneHeld(), SCENE_HOLDS_TITLE | SCENE_HOLDS_BASE) << entry;
        EXPECT_EQ(screenPixel(10, 10), SCENE_SFRAME_COLOR) << entry; // the list's last picture
        finishWipe();
        sceneTick(SCENE_KEEP);
        EXPECT_EQ(sceneState(), SCENE_TITLE);
        EXPECT_EQ(screenPixel(10, 10), SCENE_TITLE_COLOR);
    }
}

TEST_F(FlowTest, TheStoryEndsWithTheTitleWipedOverItsLastEvent) {
    // Replaces the fixture's first story event, so it has to come before writeData. The script
    // stops once for a key and then names "end" as the enemy, which in the story means no battle
    // but the way to the title.
    data.addText("story1", "#start,stop\n#high,bye\n#enemy,end\n");
    ASSERT_TRUE(writeData());
    toTitle();
    chooseTitleEntry(TITLE_STORY);
    ASSERT_EQ(sceneState(), SCENE_STORY_LIST);
    press(PLATFORM_KEY_RETURN);
    ASSERT_EQ(sceneState(), SCENE_STORY_EVENT);
    EXPECT_EQ(sceneHeld(), SCENE_HOLDS_EVENT | SCENE_HOLDS_BASE);
    EXPECT_EQ(currentScreen(), eventScreen());
    press(PLATFORM_KEY_RETURN); // dropped: the opening pause runs
    EXPECT_EQ(sceneState(), SCENE_STORY_EVENT);
    passPause();
    press(PLATFORM_KEY_RETURN);
    ASSERT_EQ(sceneState(), SCENE_TO_TITLE);
    // The event must outlive this moment because its screen is the one the title is wiped over. It
    // is released by the tick that follows the wipe.
    EXPECT_EQ(sceneHeld(), SCENE_HOLDS_TITLE | SCENE_HOLDS_EVENT | SCENE_HOLDS_BASE);
    EXPECT_EQ(currentScreen(), eventScreen());
    finishWipe();
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(sceneState(), SCENE_TITLE);
    EXPECT_EQ(sceneHeld(), SCENE_HOLDS_TITLE | SCENE_HOLDS_BASE);
}

TEST_F(FlowTest, AnExtrasEpisodeEndingInEndReturnsToItsListWithoutAWipe) {
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(writeProgressByte(7));
    toTitle();
    chooseTitleEntry(TITLE_EXTRAS);
    ASSERT_EQ(sceneState(), SCENE_EXTRAS_LIST);
    EXPECT_EQ(songsOpened(103), 1);
    press(PLATFORM_KEY_DOWN);
    press(PLATFORM_KEY_RETURN); // K2: kuso2, which names "end"
    ASSERT_EQ(sceneState(), SCENE_EXTRAS_EVENT);
    passPause();
    press(PLATFORM_KEY_RETURN);
    // The same "end" that leads the story to the title leads an extras episode to its list, and
    // within the tick that took the key.
    EXPECT_EQ(sceneState(), SCENE_EXTRAS_LIST);
    EXPECT_EQ(wipeActive(), 0);
    EXPECT_EQ(currentScreen(), selectScreen());
    EXPECT_EQ(sceneHeld(), SCENE_HOLDS_LIST | SCENE_HOLDS_BASE);
    EXPECT_EQ(songsOpened(103), 2); // the list's music again
    // Entry 1 was chosen, but the list is opened anew and starts at its first entry.
    EXPECT_EQ(selectSelection(), 0);
}

TEST_F(FlowTest, TicksAfterTheQuitDoNothing) {
    ASSERT_TRUE(writeData());
    toTitle();
    sceneTick(SCENE_QUIT);
    EXPECT_EQ(sceneState(), SCENE_FINISHED);
    EXPECT_EQ(sceneHeld(), 0);
    EXPECT_EQ(currentScreen(), nullptr);
    ASSERT_FALSE(headlessMusicCalls().empty());
    EXPECT_EQ(headlessMusicCalls().back(), "shutdown");
    // The number of music calls is kept so that the ticks below can be shown to add none, neither
    // a new song nor a second shutdown.
    const size_t calls = headlessMusicCalls().size();
    // A finished flow must still empty the key latch on each tick, otherwise the key would stay
    // there for a later reader.
    latchKey(PLATFORM_KEY_RETURN);
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(takeInputCode(), INPUT_NONE); // still taken and dropped
    sceneTick(SCENE_QUIT);
    sceneTick(SCENE_KEEP);
    EXPECT_EQ(sceneState(), SCENE_FINISHED);
    EXPECT_EQ(headlessMusicCalls().size(), calls);
}

TEST_F(FlowTest, WithoutAnyDataFilesTheGameStillRuns) {
    // No archives, no kana table: black screens and silence, never a crash.
    const PlayReport report = playGame({{TITLE_STORY, 0}});
    EXPECT_FALSE(report.completed); // the empty list offers nothing to choose
    // The exact text shows that the run got as far as an empty list and was not stopped earlier by
    // the missing files.
    EXPECT_EQ(report.failure, "list entry 0 is not offered (0 entries)");
    EXPECT_EQ(sceneState(), SCENE_FINISHED);
    EXPECT_EQ(sceneHeld(), 0);
    EXPECT_TRUE(playVisited(report, SCENE_STORY_LIST));
}

// Progress rules, played through the frame loop.
class FlowPlayTest : public SceneTest {};

TEST_F(FlowPlayTest, AWonStoryBattleRaisesTheProgressOnlyWhenHigher) {
    ASSERT_TRUE(writeData());
    // Higher than the number of the opponent about to be beaten: winning against number 1 must
    // leave 2 as it is.
    ASSERT_TRUE(writeProgressByte(2));
    PlayReport report = playGame({{TITLE_STORY, 0}}); // c1, number 1
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_EQ(report.battles.size(), 1u);
    EXPECT_TRUE(report.battles[0].won);
    EXPECT_EQ(readProgress(), 2);
    EXPECT_TRUE(playVisited(report, SCENE_STORY_TO_EVENT)); // after1 follows the win

    // Progress takes the number of the beaten opponent, not a count of chapters: the third
    // chapter's fighter has number 7, so 2 becomes 7.
    report = playGame({{TITLE_STORY, 2}}); // c3, number 7
    ASSERT_TRUE(report.completed) << report.failure;
    EXPECT_EQ(readProgress(), 7);
}

// A folder (with something in it) where a file's new version goes: the
// write of that file fails whatever is tried.
void blockWrites(const char* name) {
    const std::string blocker = std::string(name) + ".new";
    std::filesystem::create_directory(blocker);
    // The file inside matters: an empty folder could be removed with a plain remove, or replaced
    // by a rename on some platforms, and the write would then succeed.
    std::FILE* inside = std::fopen((blocker + "/keep").c_str(), "wb");
    if (inside != nullptr) {
        std::fclose(inside);
    }
}

// The folder is not empty, so it takes remove_all. A blocker that does not exist is no error.
void unblockWrites(const char* name) {
    std::filesystem::remove_all(std::string(name) + ".new");
}

// Both conditions must hold for the same box: the words are in its text and it carries the owned
// flag. A box with the right words but without that flag does not count.
bool told(const std::vector<HeadlessMessageBox>& boxes, const std::string& words) {
    for (const HeadlessMessageBox& box : boxes) {
        if (box.text.find(words) != std::string::npos && (box.flags & PLATFORM_MESSAGE_OWNED) != 0) {
            return true;
        }
    }
    return false;
}

TEST_F(FlowPlayTest, AWinThatCannotBeSavedIsToldAndTheGameGoesOn) {
    ASSERT_TRUE(writeData());
    // Puts a "sa" of one zero byte in place, so that a failed write can be shown to leave the old
    // file untouched.
    ASSERT_TRUE(writeProgressByte(0));
    blockWrites("sa");
    blockWrites(RECORDS_FILE);
    // Has to start before the game runs, as the messages are expected on stderr as well as in
    // boxes. Fetching the text ends the capture.
    testing::internal::CaptureStderr();
    const PlayReport report = playGame({{TITLE_STORY, 0}}); // c1, number 1
    const std::string stderrText = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_EQ(report.battles.size(), 1u);
    EXPECT_TRUE(report.battles[0].won);
    EXPECT_TRUE(playVisited(report, SCENE_STORY_TO_EVENT)); // the story went on

    const auto& boxes = headlessMessageBoxes();
    // One box for the progress and one for the records: the two files fail independently and each
    // is told once.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(told(boxes, "This win is not saved: ")) << stderrText;
    EXPECT_TRUE(told(boxes, "This fight is not in your records:\nrecords.txt could not be written: ")) << stderrText;
    EXPECT_NE(stderrText.find("tavine: This win is not saved: "), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("tavine: Your records up to the last fight are kept."), std::string::npos);
    // Built with a length because a plain "\0" literal would convert to an empty string.
    EXPECT_EQ(fileBytes("sa"), std::string(1, '\0'));
    EXPECT_FALSE(std::filesystem::exists(RECORDS_FILE));

    // The win stays in memory, and the first write that works saves it (and
    // says so); until then what is read is what the file holds.
    EXPECT_EQ(readProgress(), 0);
    // The read above did not get the win onto the disk, as the blocker is still there.
    EXPECT_EQ(fileBytes("sa"), std::string(1, '\0'));
    unblockWrites("sa");
    // Reading is what triggers the pending write: with the blocker gone this call saves the 1,
    // returns it and shows the box checked below.
    EXPECT_EQ(readProgress(), 1);
    EXPECT_EQ(fileBytes("sa"), std::string(1, '\1'));
    EXPECT_TRUE(told(headlessMessageBoxes(), "Your progress up to chapter 1 is saved now."));
}

TEST_F(FlowPlayTest, DamagedRecordsSetAsideAtAFightsEndAreTold) {
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(writeBytesToFile(RECORDS_FILE, "not the records of this game\n"));
    const PlayReport report = playGame({{TITLE_STORY, 0}});
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    EXPECT_TRUE(told(headlessMessageBoxes(), "were damaged:\nthey are kept as records-damaged.txt"))
        << headlessMessageBoxes().front().text;
    // The damaged file is moved aside byte for byte, so nothing of the player's is lost.
    EXPECT_EQ(fileBytes("records-damaged.txt"), "not the records of this game\n");
    RecordBook* book = recordBookCreate();
    EXPECT_EQ(loadRecords(book, nullptr, 0), RECORDS_LOADED);
    // The new records file starts from nothing and holds just the fight that ended this game.
    EXPECT_EQ(recordBookCount(book), 1);
    recordBookDestroy(book);
}

// "Nothing" means the progress. A lost fight does go into the records, which
// EveryFightIsRecordedByItsOpponentAndMode checks.
TEST_F(FlowPlayTest, ALostStoryBattleLeadsBackToTheTitleAndRecordsNothing) {
    ASSERT_TRUE(writeData());
    PlayOptions options;
    // Without the guide the driver does not type the words, so the battle is lost.
    options.typeGuide = false;
    const PlayReport report = playGame({{TITLE_STORY, 0}}, options);
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_EQ(report.battles.size(), 1u);
    EXPECT_FALSE(report.battles[0].won);
    EXPECT_EQ(readProgress(), 0);
    EXPECT_FALSE(playVisited(report, SCENE_STORY_TO_EVENT));
    // Battle out, then straight to the title.
    const auto out = std::find(report.states.begin(), report.states.end(), SCENE_STORY_BATTLE_OUT);
    // Must be an ASSERT, since the next line steps on from this position.
    ASSERT_NE(out, report.states.end());
    EXPECT_EQ(*(out + 1), SCENE_TO_TITLE);
}

TEST_F(FlowPlayTest, TrainingAndExtrasNeverChangeTheProgress) {
    data.addText("trchar", sceneList({{"Staff", "ks03", "none"}}));
    data.addText("kuso", sceneList({{"Against staff", "ks03", "kusostaff"}}));
    data.addText("kusostaff", "#start,stop\n#me,s0a\n#enemy,ks03\n#high,go\n");
    ASSERT_TRUE(writeData());
    // Lower than the opponent's number 8, so a win wrongly treated like a story win would show as
    // progress 8.
    ASSERT_TRUE(writeProgressByte(6));
    const PlayReport report = playGame({{TITLE_TRAINING, 0}, {TITLE_EXTRAS, 0}});
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_EQ(report.battles.size(), 2u);
    for (const PlayBattleRecord& battle : report.battles) {
        EXPECT_TRUE(battle.won);
        EXPECT_EQ(battle.opponentNumber, 8);
    }
    EXPECT_EQ(readProgress(), 6);
    EXPECT_TRUE(playVisited(report, SCENE_TRAINING_TO_LIST));
    EXPECT_TRUE(playVisited(report, SCENE_EXTRAS_BATTLE));
}

// Every fight goes into the records under its opponent and mode, won or
// lost; the progress file is left to its own rules.
TEST_F(FlowPlayTest, EveryFightIsRecordedByItsOpponentAndMode) {
    data.addText("trchar", sceneList({{"Staff", "ks03", "none"}}));
    data.addText("kuso", sceneList({{"Against staff", "ks03", "kusostaff"}}));
    data.addText("kusostaff", "#start,stop\n#me,s0a\n#enemy,ks03\n#high,go\n");
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(writeProgressByte(6));
    // Training is played twice, with the extras fight in between, to show that fights of one
    // opponent and mode add up in one entry even when they do not follow each other.
    PlayReport report = playGame({{TITLE_TRAINING, 0}, {TITLE_EXTRAS, 0}, {TITLE_TRAINING, 0}});
    ASSERT_TRUE(report.completed) << report.failure;
    PlayOptions losing;
    losing.typeGuide = false;
    report = playGame({{TITLE_STORY, 0}}, losing);
    ASSERT_TRUE(report.completed) << report.failure;
    EXPECT_EQ(readProgress(), 6);

    RecordBook* book = recordBookCreate();
    ASSERT_EQ(loadRecords(book, nullptr, 0), RECORDS_LOADED);
    struct Expected {
        const char* opponent;
        int32_t mode, wins, losses, fights;
    };
    // Entries stand in the order in which their first fight was fought. "ks03" appears twice
    // because the mode is part of what identifies an entry, and its second training win raises the
    // first entry to 2 without adding a new one.
    const Expected expected[] = {
        {"ks03", RECORD_MODE_TRAINING, 2, 0, 2},
        {"ks03", RECORD_MODE_EXTRAS, 1, 0, 1},
        {"c1", RECORD_MODE_STORY, 0, 1, 1},
    };
    // An ASSERT because the loop reads three entries.
    ASSERT_EQ(recordBookCount(book), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const RecordEntry* e = recordBookEntry(book, i);
        EXPECT_STREQ(e->opponent, expected[i].opponent) << i;
        EXPECT_EQ(e->mode, expected[i].mode) << i;
        EXPECT_EQ(e->wins, expected[i].wins) << i;
        EXPECT_EQ(e->losses, expected[i].losses) << i;
        EXPECT_EQ(e->recentCount, expected[i].fights) << i;
    }
    // Won by the guide without a wrong key.
    EXPECT_EQ(recordBookEntry(book, 0)->recent[0].accuracyTenths, 1000);
    // Rules out a full accuracy that comes from a fight in which no word was typed.
    EXPECT_GT(recordBookEntry(book, 0)->recent[0].wordsFinished, 0);
    recordBookDestroy(book);
}

TEST_F(FlowPlayTest, TheStaffEntryPlaysByProgress) {
    // The progress before the game, the number of battles it should bring, and the progress
    // afterwards.
    struct Case {
        int progress;
        size_t battles;
        int after;
    };
    // 6: a comment; 7: the battle, then progress 8; 8: last words; 9: an empty scene.
    for (const Case& c : {Case{6, 0, 6}, Case{7, 1, 8}, Case{8, 0, 8}, Case{9, 0, 9}, Case{255, 0, 255}}) {
        ASSERT_TRUE(writeData());
        // Set again for each case, since the one that starts at 7 leaves 8 behind. 255 is the
        // largest value the single byte can hold and must come back unchanged.
        ASSERT_TRUE(writeProgressByte(c.progress));
        const PlayReport report = playGame({{TITLE_STAFF, 1}});
        ASSERT_TRUE(report.completed) << c.progress << ": " << report.failure;
        EXPECT_EQ(report.battles.size(), c.battles) << c.progress;
        EXPECT_EQ(readProgress(), c.after) << c.progress;
        EXPECT_TRUE(playVisited(report, SCENE_STAFF_TO_LIST)) << c.progress;
    }
}

TEST_F(FlowPlayTest, TheEmptyStaffSceneLeadsBackToTheListWhateverNameWasLeft) {
    // An extras episode fights a character file named "ika" and leaves that
    // name behind; the staff battle entry with progress 9 then opens an empty
    // scene, which must lead back to the list and not start the staff battle.
    data.addFighterPictures("ika", 1);
    data.addCharacter("ika", {{"number", "3"}}, {{"AIUEO", FIXTURE_AIUEO}});
    data.addText("kuso", sceneList({{"Ika", "ika", "kusoika"}}));
    data.addText("kusoika", "#start,stop\n#me,s0a\n#enemy,ika\n#high,go\n");
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(writeProgressByte(9));
    // The order is the point: the extras fight has to run first so that its enemy name is still
    // set when the staff scene opens.
    const PlayReport report = playGame({{TITLE_EXTRAS, 0}, {TITLE_STAFF, 1}});
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_EQ(report.battles.size(), 1u);
    EXPECT_EQ(report.battles[0].modeState, SCENE_EXTRAS_TO_BATTLE);
    // Confirms that the old name really was still there, without which the test would prove
    // nothing about ignoring it.
    EXPECT_STREQ(eventEnemyName(), "ika");
    EXPECT_FALSE(playVisited(report, SCENE_STAFF_BATTLE));
    EXPECT_TRUE(playVisited(report, SCENE_STAFF_TO_LIST));
}

TEST_F(FlowPlayTest, ALostStaffBattleLeadsToItsOwnScene) {
    // The song stands on the last line, after the enemy, so hearing it shows that the script was
    // read to its end.
    data.addText("ikabad", "#start,stop\n#high,bad\n#enemy,end\n#midi,ev.mgz\n");
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(writeProgressByte(7));
    PlayOptions options;
    options.typeGuide = false;
    const PlayReport report = playGame({{TITLE_STAFF, 1}}, options);
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_EQ(report.battles.size(), 1u);
    EXPECT_FALSE(report.battles[0].won);
    // Still 7, the one value at which this entry starts the battle, so the player can try it
    // again.
    EXPECT_EQ(readProgress(), 7);
    // "ikabad" ran to its end: its last line started the event song.
    const std::string song = fixtureMidi(104);
    bool played = false;
    for (const auto& bytes : headlessMusicFilesOpened()) {
        played = played || std::string(bytes.begin(), bytes.end()) == song;
    }
    EXPECT_TRUE(played);
    EXPECT_TRUE(playVisited(report, SCENE_STAFF_TO_LIST));
}

// The quit path in every state: the window is closed the moment the flow
// enters the state; what was open then is exactly what the state holds,
// and afterwards nothing is.
class QuitTest : public SceneTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(QuitTest, QuittingReleasesWhatTheStateHolds) {
    const int32_t state = GetParam();
    ASSERT_TRUE(writeData());
    // At 7 the second staff entry leads to its battle, which makes the staff battle state
    // reachable.
    ASSERT_TRUE(writeProgressByte(7));
    std::vector<PlayGoal> plan;
    // Picks a plan whose path passes through the wanted state. The default covers the logo, the
    // title, the wipes around it and the story states, since a story game goes through all of
    // them.
    switch (state) {
    case SCENE_TRAINING_LIST:
    case SCENE_TRAINING_BATTLE:
    case SCENE_TRAINING_TO_LIST:
        plan = {{TITLE_TRAINING, 0}};
        break;
    case SCENE_EXTRAS_LIST:
    case SCENE_EXTRAS_EVENT:
    case SCENE_EXTRAS_TO_BATTLE:
    case SCENE_EXTRAS_BATTLE:
        plan = {{TITLE_EXTRAS, 0}};
        break;
    case SCENE_STAFF_LIST:
    case SCENE_STAFF_EVENT:
    case SCENE_STAFF_TO_LIST:
    case SCENE_STAFF_BATTLE:
        plan = {{TITLE_STAFF, 1}};
        break;
    default:
        plan = {{TITLE_STORY, 0}};
        break;
    }
    PlayOptions options;
    options.quitInState = state;
    const PlayReport report = playGame(plan, options);
    ASSERT_TRUE(report.completed) << report.failure;
    // The base is added by hand because it is held alongside whatever belongs to the state itself.
    EXPECT_EQ(report.heldAtQuit, sceneStateHolds(state) | SCENE_HOLDS_BASE);
    EXPECT_EQ(report.heldMismatches, 0);
    EXPECT_EQ(sceneState(), SCENE_FINISHED);
    EXPECT_EQ(sceneHeld(), 0);
    EXPECT_EQ(currentScreen(), nullptr);
    // Matters for the states that are entered with a wipe running: quitting in the middle must
    // stop its timer too.
    EXPECT_FALSE(headlessTimerRunning(WIPE_TIMER_ID));
    EXPECT_EQ(wipeActive(), 0);
    // More calls than at the moment of quitting, with shutdown as the last, shows that the quit
    // itself shut the music down.
    ASSERT_GT(headlessMusicCalls().size(), report.musicCallsAtQuit);
    EXPECT_EQ(headlessMusicCalls().back(), "shutdown");
}

// The states are listed by hand, so a new one is tested only when it is added here, and it needs
// its own case in the switch above if the story does not pass through it.
INSTANTIATE_TEST_SUITE_P(EveryState, QuitTest,
                         ::testing::Values(SCENE_LOGO, SCENE_TO_TITLE, SCENE_TITLE, SCENE_TITLE_TO_LIST,
                                           SCENE_STORY_LIST, SCENE_STORY_EVENT, SCENE_STORY_TO_BATTLE,
                                           SCENE_STORY_BATTLE, SCENE_STORY_BATTLE_OUT, SCENE_STORY_TO_EVENT,
                                           SCENE_TRAINING_LIST, SCENE_TRAINING_BATTLE, SCENE_TRAINING_TO_LIST,
                                           SCENE_EXTRAS_LIST, SCENE_EXTRAS_EVENT, SCENE_EXTRAS_TO_BATTLE,
                                           SCENE_EXTRAS_BATTLE, SCENE_STAFF_LIST, SCENE_STAFF_EVENT,
                                           SCENE_STAFF_TO_LIST, SCENE_STAFF_BATTLE),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, which the state's number ensures.
                             return "State" + std::to_string(info.param);
                         });

} // namespace
