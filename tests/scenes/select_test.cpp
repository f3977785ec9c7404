// The character select: list loading with its modes and limits, the screen
// (portrait, bars, texts, list lines), moving with wrap-around, the blink,
// the music, and what a missing list or character leaves.

#include "scene_test_env.h"

#include "battle/fighter.h"
#include "scenes/progress.h"

#include <string>

namespace {

// Opens the character select on the headless backend and compares its entries, texts and pixels
// with known fixture data. A test fills data, and open() writes it with a progress byte to the
// temporary directory before the scene reads it. From then on selectTick() carries input codes in
// and returns 1 to go on or 0 once an entry is taken. The blink tests also steer the shared clock
// and random sequence, which must be set before the scene opens.
constexpr int32_t PORTRAIT_X = 278, PORTRAIT_Y = 21;

class SelectTest : public SceneTest {
protected:
    // A failed assertion returns from this helper alone, so the calling test still runs on. The
    // files must be on disk before openSelect() reads them. The progress is stored as one byte, so
    // it has to lie in 0 to 255.
    void open(const std::string& list, int32_t mode, int progress, const char* music = "s00.mgz") {
        ASSERT_TRUE(writeData());
        ASSERT_TRUE(writeProgressByte(progress));
        openSelect(list.c_str(), mode, music);
        ASSERT_NE(selectScreen(), nullptr);
    }
    FixtureColor pixel(int32_t x, int32_t y) {
        const Surface* s = selectScreen();
        return FixtureColor{static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'r')),
                            static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'g')),
                            static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'b'))};
    }
    FixtureColor eyes() { return pixel(PORTRAIT_X + FIXTURE_EYES_X + 5, PORTRAIT_Y + FIXTURE_EYES_Y + 5); }
    // Twelve entries "N0".."N11" fighting c1 or c2 by turns.
    std::string twelve() {
        std::string list;
        for (int i = 0; i < 12; ++i) {
            list += "N" + std::to_string(i) + "," + (i % 2 == 0 ? "c1" : "c2") + ",ev" + std::to_string(i) + "\n";
        }
        return list;
    }
};

TEST_F(SelectTest, ModesLimitTheEntriesByProgress) {
    struct Case {
        int progress;
        int32_t mode;
        int32_t entries;
    };
    // Story mode gives progress + 1 entries, capped by the list: 3 gives 4, and 200 stops at 12.
    // The 200 also shows that the byte is read as unsigned, since as a signed one it would be -56.
    // The extras results fit progress - 2 with a minimum of 1: 8 gives 6, 0 gives 1. The last mode
    // ignores the progress.
    const Case cases[] = {
        {0, SELECT_MODE_STORY, 1},  {3, SELECT_MODE_STORY, 4},  {11, SELECT_MODE_STORY, 12},
        {200, SELECT_MODE_STORY, 12}, {5, SELECT_MODE_EXTRAS, 3}, {3, SELECT_MODE_EXTRAS, 1},
        {0, SELECT_MODE_EXTRAS, 1}, {8, SELECT_MODE_EXTRAS, 6},  {0, SELECT_MODE_ALL, 12},
    };
    data.addText("list", twelve());
    for (const Case& c : cases) {
        open("list", c.mode, c.progress);
        EXPECT_EQ(selectEntryCount(), c.entries) << "progress " << c.progress << " mode " << c.mode;
        closeSelect();
    }
}

TEST_F(SelectTest, AnEmptyProgressFileGivesTheFirstEntry) {
    data.addText("list", twelve());
    ASSERT_TRUE(writeData());
    // open() would write a progress byte, so the files are written by hand. An empty file must
    // count like progress 0.
    ASSERT_TRUE(dir->write("sa", ""));
    openSelect("list", SELECT_MODE_STORY, "s00.mgz");
    EXPECT_EQ(selectEntryCount(), 1);
}

TEST_F(SelectTest, OnlyThreeFieldLinesAreEntriesAndCount) {
    // Progress 1 allows two entries. The malformed, blank and comment lines must not use up that
    // limit, or D would be lost; E is well formed but lies past it.
    data.addText("list", "A,c1,ea\nB,c2\n\n;comment\nC,c1,ec,extra\nD,c2,ed\nE,c1,ee\n");
    open("list", SELECT_MODE_STORY, 1);
    ASSERT_EQ(selectEntryCount(), 2);
    EXPECT_STREQ(selectEntryName(0), "A");
    EXPECT_STREQ(selectEntryName(1), "D");
}

TEST_F(SelectTest, TheSelectedEntryNamesItsFileAndEvent) {
    data.addText("list", twelve());
    open("list", SELECT_MODE_ALL, 0);
    EXPECT_STREQ(selectedCharacterFile(), "c1");
    EXPECT_STREQ(selectedEventName(), "ev0");
    selectTick(INPUT_DOWN);
    EXPECT_STREQ(selectedCharacterFile(), "c2");
    EXPECT_STREQ(selectedEventName(), "ev1");
    EXPECT_EQ(selectTick(INPUT_ENTER), 0);
}

TEST_F(SelectTest, UpAndDownWrapAround) {
    data.addText("list", twelve());
    open("list", SELECT_MODE_STORY, 2);
    ASSERT_EQ(selectEntryCount(), 3);
    EXPECT_EQ(selectTick(INPUT_UP), 1);
    EXPECT_EQ(selectSelection(), 2);
    EXPECT_EQ(selectTick(INPUT_DOWN), 1);
    EXPECT_EQ(selectSelection(), 0);
    selectTick(INPUT_DOWN);
    EXPECT_EQ(selectSelection(), 1);
    closeSelect();

    open("list", SELECT_MODE_STORY, 0);
    ASSERT_EQ(selectEntryCount(), 1);
    // A single entry is its own neighbour, so the selection cannot show whether a move ran; the
    // paint count can.
    const int64_t paints = headlessPaintRequests();
    selectTick(INPUT_UP);
    EXPECT_EQ(selectSelection(), 0);
    selectTick(INPUT_DOWN);
    EXPECT_EQ(selectSelection(), 0);
    EXPECT_EQ(headlessPaintRequests(), paints + 2); // both redraw and present
}

TEST_F(SelectTest, OtherCodesOnlyLetTimePass) {
    data.addText("list", twelve());
    open("list", SELECT_MODE_ALL, 0);
    for (int32_t code : {INPUT_NONE, INPUT_ESCAPE, INPUT_SPACE, int32_t('a')}) {
        EXPECT_EQ(selectTick(code), 1) << code;
        EXPECT_EQ(selectSelection(), 0);
    }
}

TEST_F(SelectTest, PortraitBarsAndFrameOfTheSelectedEntry) {
    data.addText("list", twelve());
    // Offense is the largest signed 32-bit value, so a width of 10 pixels a unit would overflow 32
    // bits unless the value is limited first. The others cover below zero, zero and a single unit.
    data.addCharacter("big", {{"offense", "2147483647"}, {"defense", "-5"}, {"speed", "0"}, {"time", "1"}});
    data.addText("list2", "Big,big,x\n");
    open("list", SELECT_MODE_ALL, 0);
    EXPECT_EQ(pixel(PORTRAIT_X + 1, PORTRAIT_Y + 1), fixturePoseColor(1, POSE_STAND));
    EXPECT_EQ(pixel(10, 10), SCENE_SFRAME_COLOR);
    const FixtureColor bar{255, 102, 102};
    // offense 20, defense 19, speed 18, time 6: 10 pixels a unit, 17 rows.
    struct Bar {
        int32_t x, y, units;
    };
    // Each bar is probed at two opposite corners and one pixel beyond its right, lower and left
    // edges. Offense, 20 units from x 405, covers columns 405 to 604 and rows 299 to 315, so
    // columns 404 and 605 and row 316 must show the frame.
    for (const Bar& b : {Bar{405, 299, 20}, Bar{405, 323, 19}, Bar{404, 347, 18}, Bar{404, 371, 6}}) {
        EXPECT_EQ(pixel(b.x, b.y), bar) << b.y;
        EXPECT_EQ(pixel(b.x + 10 * b.units - 1, b.y + 16), bar) << b.y;
        EXPECT_EQ(pixel(b.x + 10 * b.units, b.y), SCENE_SFRAME_COLOR) << b.y;
        EXPECT_EQ(pixel(b.x, b.y + 17), SCENE_SFRAME_COLOR) << b.y;
        EXPECT_EQ(pixel(b.x - 1, b.y), SCENE_SFRAME_COLOR) << b.y;
    }
    closeSelect();
    open("list2", SELECT_MODE_ALL, 0);
    EXPECT_EQ(pixel(639, 299), bar);              // a huge value fills to the edge
    EXPECT_EQ(pixel(405, 323), SCENE_SFRAME_COLOR); // negative and zero draw nothing
    EXPECT_EQ(pixel(404, 347), SCENE_SFRAME_COLOR);
    EXPECT_EQ(pixel(404, 371), bar);
    EXPECT_EQ(pixel(414, 371), SCENE_SFRAME_COLOR);
}

TEST_F(SelectTest, AMissingCharacterLeavesABlackPortraitAndNoBars) {
    data.addText("list", "Nobody,missing,x\n");
    open("list", SELECT_MODE_ALL, 0);
    // The line stays an entry although its character cannot be loaded, so Enter still takes it
    // below. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(pixel(PORTRAIT_X + 5, PORTRAIT_Y + 5), (FixtureColor{0, 0, 0}));
    EXPECT_EQ(pixel(405, 299), SCENE_SFRAME_COLOR);
    EXPECT_EQ(selectTick(INPUT_ENTER), 0);
}

TEST_F(SelectTest, AnEmptyOrMissingListShowsTheFrameAlone) {
    for (const char* list : {"nolist", "empty"}) {
        data.addText("empty", "just,two\n");
        open(list, SELECT_MODE_ALL, 0);
        EXPECT_EQ(selectEntryCount(), 0);
        EXPECT_EQ(pixel(PORTRAIT_X + 5, PORTRAIT_Y + 5), SCENE_SFRAME_COLOR);
        EXPECT_EQ(selectTick(INPUT_UP), 1);
        EXPECT_EQ(selectTick(INPUT_DOWN), 1);
        // With nothing to select, Enter must not report a choice, so it returns 1. The event name
        // is then an empty string and not null, which EXPECT_STREQ tells apart.
        EXPECT_EQ(selectTick(INPUT_ENTER), 1);
        EXPECT_STREQ(selectedEventName(), "");
        closeSelect();
    }
}

TEST_F(SelectTest, ListLinesHoldAtMost99BytesAndNeverSplitACharacter) {
    const std::string kana = "\x82\xa0";
    struct Case {
        const char* name;
        std::string display;
        size_t lineBytes;
    };
    std::string twoByte48;
    for (int i = 0; i < 48; ++i) {
        twoByte48 += kana;
    }
    // A line is a two-byte marker plus at most 97 bytes of name. 1 + 48 * 2 = 97 bytes fit whole
    // and give 99. 2 + 48 * 2 = 98 are one too many, and a cut at 97 would leave half a character,
    // so it falls at 96 and the line has 98.
    const Case cases[] = {
        {"97 one-byte", std::string(97, 'a'), 99},
        {"98 one-byte", std::string(98, 'a'), 99},
        {"127 one-byte", std::string(127, 'a'), 99},
        {"1 + 48 two-byte (97)", "a" + twoByte48, 99},
        {"2 + 48 two-byte (98)", "ab" + twoByte48, 98},
        {"short", "abc", 5},
    };
    std::string list;
    for (const Case& c : cases) {
        list += c.display + ",c1,x\n";
    }
    data.addText("list", list);
    open("list", SELECT_MODE_ALL, 0);
    ASSERT_EQ(selectEntryCount(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const std::string line = selectListText(i);
        EXPECT_EQ(line.size(), cases[i].lineBytes) << cases[i].name;
        // Lines that are not selected start with a blank of two bytes, as wide in bytes as the
        // marker, so the name begins at offset 2 in both cases.
        EXPECT_EQ(line.substr(0, 2), i == 0 ? "\x81\xA8" : "\x81\x40") << cases[i].name;
        EXPECT_EQ(line.substr(2), cases[i].display.substr(0, line.size() - 2)) << cases[i].name;
    }
    // The marker follows the selection.
    selectTick(INPUT_DOWN);
    EXPECT_EQ(std::string(selectListText(0)).substr(0, 2), "\x81\x40");
    EXPECT_EQ(std::string(selectListText(1)).substr(0, 2), "\x81\xA8");
}

TEST_F(SelectTest, FieldsLongerThanTheirSlotsAreCut) {
    // Over-long fields are shortened to 127 bytes, and the line still counts as an entry.
    data.addText("list", std::string(200, 'n') + "," + std::string(200, 'f') + "," + std::string(130, 'e') + "\n");
    open("list", SELECT_MODE_ALL, 0);
    EXPECT_EQ(std::string(selectEntryName(0)).size(), 127u);
    EXPECT_EQ(std::string(selectedCharacterFile()).size(), 127u);
    EXPECT_EQ(std::string(selectedEventName()).size(), 127u);
}

TEST_F(SelectTest, TheCallersSongPlays) {
    data.addText("list", twelve());
    open("list", SELECT_MODE_ALL, 0, "kuso.mgz");
    ASSERT_FALSE(headlessMusicFilesOpened().empty());
    const auto& song = headlessMusicFilesOpened().back();
    EXPECT_EQ(std::string(song.begin(), song.end()), fixtureMidi(103));
}

// The blink: open 1000..2999 ms, closed until more than 100 ms have passed;
// the interval comes from the game's random sequence.
class SelectBlinkTest : public SelectTest {
protected:
    uint32_t interval(int32_t r) { return 1000u + static_cast<uint32_t>(randomScale(r, 2000)); }
    void SetUp() override {
        // The base set-up must come first: it replaces data and seeds the random sequence anew,
        // which would undo the lines below.
        SelectTest::SetUp();
        data.addText("list", twelve());
        // Draws the two numbers the scene is going to draw, then seeds again with the same value
        // so that the scene gets them from the start. Another draw in between would shift both
        // intervals.
        randomSeed(99);
        first = interval(randomNext());
        second = interval(randomNext());
        randomSeed(99);
        headlessSetClock(5000);
    }
    uint32_t first = 0;
    uint32_t second = 0;
};

TEST_F(SelectBlinkTest, EyesCloseAfterTheIntervalAndOpenAfter100Milliseconds) {
    open("list", SELECT_MODE_ALL, 0);
    // The blink step at open drew the first interval (the start values are 0).
    const FixtureColor openEyes = fixturePoseColor(1, POSE_STAND);
    const FixtureColor shut = fixturePoseColor(1, POSE_WINK);
    EXPECT_EQ(eyes(), openEyes);
    // Exactly at the interval the eyes are still open; the comparison is strict, so closing takes
    // one more millisecond.
    headlessSetClock(5000 + first);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 0);
    headlessSetClock(5000 + first + 1);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 1);
    EXPECT_EQ(eyes(), shut);
    // Only the eyes patch changes; the rest of the portrait stays.
    EXPECT_EQ(pixel(PORTRAIT_X + 2, PORTRAIT_Y + 2), openEyes);
    const uint32_t closedAt = 5000 + first + 1;
    headlessSetClock(closedAt + 100);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 1);
    headlessSetClock(closedAt + 101);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 0);
    EXPECT_EQ(eyes(), openEyes);
    // The next blink waits the second interval from the moment they opened.
    headlessSetClock(closedAt + 101 + second);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 0);
    headlessAdvanceClock(1);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 1);
}

TEST_F(SelectBlinkTest, EnterIsTakenInTheTickThatStartsABlink) {
    open("list", SELECT_MODE_ALL, 0);
    headlessSetClock(5000 + first + 1);
    // The blink step shares the tick with the key and must not swallow it: the result is 0 and the
    // eyes change too, both when they close and when they open.
    EXPECT_EQ(selectTick(INPUT_ENTER), 0);
    EXPECT_EQ(selectEyesClosed(), 1);
    headlessAdvanceClock(101);
    EXPECT_EQ(selectTick(INPUT_ENTER), 0);
    EXPECT_EQ(selectEyesClosed(), 0);
}

TEST_F(SelectBlinkTest, WithTheOptionOffNoBlinkStartsButOneUnderWayEnds) {
    open("list", SELECT_MODE_ALL, 0);
    headlessSetClock(5000 + first + 1);
    selectTick(INPUT_NONE);
    ASSERT_EQ(selectEyesClosed(), 1);
    toggleOption(OPTION_BLINK);
    headlessAdvanceClock(101);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 0);
    // 10000 ms is beyond the longest interval, 2999, so with the option on a blink would have
    // started here.
    headlessAdvanceClock(10000);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 0);
}

TEST_F(SelectBlinkTest, MovingDuringABlinkEndsItWithTheNewPortrait) {
    open("list", SELECT_MODE_ALL, 0);
    headlessSetClock(5000 + first + 1);
    selectTick(INPUT_NONE);
    ASSERT_EQ(selectEyesClosed(), 1);
    selectTick(INPUT_DOWN); // redraws the whole screen: the new entry, eyes open
    EXPECT_EQ(eyes(), fixturePoseColor(1, POSE_STAND));
    // Flag and picture differ here: the redraw shows open eyes, while the blink's timing runs on
    // until its 100 ms have passed.
    EXPECT_EQ(selectEyesClosed(), 1);
    headlessAdvanceClock(101);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 0);
    EXPECT_EQ(eyes(), fixturePoseColor(1, POSE_STAND));
}

TEST_F(SelectBlinkTest, TheBlinkStateCarriesOverToTheNextOpening) {
    open("list", SELECT_MODE_ALL, 0);
    headlessSetClock(5000 + first + 1);
    selectTick(INPUT_NONE); // closes, draws the second interval
    closeSelect();
    // Reopened later: the blink under way ends at open, and the eyes stay
    // open for the second interval, counted from the opening.
    headlessSetClock(20000);
    // The files are already written, so open() is not needed. The eyes closed at 8000 at the
    // latest (5000 + 2999 + 1), which makes the blink long overdue at 20000.
    openSelect("list", SELECT_MODE_ALL, "s00.mgz");
    EXPECT_EQ(selectEyesClosed(), 0);
    headlessSetClock(20000 + second);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 0);
    headlessAdvanceClock(1);
    selectTick(INPUT_NONE);
    EXPECT_EQ(selectEyesClosed(), 1);
}

TEST_F(SelectTest, ClosingReleasesEverythingAndTheMusicPlaysOn) {
    data.addText("list", twelve());
    open("list", SELECT_MODE_ALL, 0);
    const size_t calls = headlessMusicCalls().size();
    closeSelect();
    EXPECT_EQ(selectIsOpen(), 0);
    EXPECT_EQ(selectScreen(), nullptr);
    EXPECT_EQ(headlessMusicCalls().size(), calls);
    closeSelect(); // a second close does nothing
}

TEST_F(SelectTest, WithoutAnyDataTheSceneIsEmptyAndBlack) {
    // Nothing was written, so there is no list, picture or progress file to find. The screen must
    // exist all the same.
    openSelect("char", SELECT_MODE_STORY, "s00.mgz");
    ASSERT_NE(selectScreen(), nullptr);
    EXPECT_EQ(selectEntryCount(), 0);
    EXPECT_EQ(pixel(300, 100), (FixtureColor{0, 0, 0}));
    EXPECT_EQ(selectTick(INPUT_ENTER), 1);
}

} // namespace
