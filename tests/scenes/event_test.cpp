// Event scenes: the dialogue layout, the opening pause, body and preamble
// commands with what they leave on screen, the names kept across scenes,
// and scripts that are missing or lack their "#start".

#include "scene_test_env.h"

#include <string>
#include <vector>

namespace {

// Runs small scripts through the event scene on a virtual clock and reads back pixels of its
// screen to see what each command left there. A test writes the script into the fixture archives
// and opens it, which already runs the lines before "#start"; it then moves the clock past the
// pause for the first advance and sends one Enter for each further one. eventTick gives 1 while
// the scene goes on and 0 once an Enter finds nothing more to show. The enemy and player names
// outlive a scene, so a test that expects them empty has to reset them first.
class EventTest : public SceneTest {
protected:
    // Can be called again within a test after closeEvent: "ev" is then added and written anew with
    // the next script. A failed ASSERT in here leaves only this helper, not the calling test.
    void open(const std::string& script) {
        data.addText("ev", script);
        ASSERT_TRUE(writeData());
        openEvent("ev");
        ASSERT_NE(eventScreen(), nullptr);
    }
    // Past the opening pause: the first advance runs by itself.
    void start() {
        // One past the pause, because a tick at exactly EVENT_OPENING_PAUSE still waits.
        headlessAdvanceClock(EVENT_OPENING_PAUSE + 1);
        EXPECT_EQ(eventTick(INPUT_NONE), 1);
        ASSERT_EQ(eventStarted(), 1);
    }
    // Needs an open scene, as eventScreen gives null after closeEvent.
    FixtureColor pixel(int32_t x, int32_t y) {
        const Surface* s = eventScreen();
        return FixtureColor{static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'r')),
                            static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'g')),
                            static_cast<uint8_t>(surfaceGetChannel(s, x, y, 'b'))};
    }
    // Counts exact matches only, so a blended edge pixel of a glyph is not counted. The tests
    // therefore ask for more than 0 where text must be and for exactly 0 where it must not, never
    // for a fixed number.
    int32_t pixelsOf(FixtureColor color, int32_t x, int32_t y, int32_t w, int32_t h) {
        int32_t n = 0;
        for (int32_t j = y; j < y + h; ++j) {
            for (int32_t i = x; i < x + w; ++i) {
                n += pixel(i, j) == color ? 1 : 0;
            }
        }
        return n;
    }
    static constexpr FixtureColor BLACK{0, 0, 0};
    static constexpr FixtureColor WHITE{255, 255, 255};
    // The colour of bg1.bgz; bg2.bgz has entry 1.
    const FixtureColor back = SCENE_BACK_COLORS[0];
    // Inside the balloon bodies, away from their texts.
    static constexpr int32_t HIGH_BODY_X = 520, HIGH_BODY_Y = 145;
    // Lies within the lower balloon's area, x 40 to 419 and y 300 to 449, which the upper balloon
    // restores. The HIGH point lies outside it.
    static constexpr int32_t LOW_BODY_X = 390, LOW_BODY_Y = 435;
};

// Copies just the lines that were filled, since the array starts uninitialised; comparing vectors
// then checks the count and the texts at once.
std::vector<std::string> layout(const std::string& text, int32_t limit) {
    char lines[EVENT_DIALOGUE_LINES][EVENT_NAME_SIZE];
    const int32_t count = layoutDialogue(text.c_str(), limit, lines);
    return std::vector<std::string>(lines, lines + count);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

TEST(DialogueLayout, LinesByBytesUnderscoresAndTheFiveLineCut) {
    const std::string ka = "\x82\xa9";
    const std::string sjisUnderscoreTrail = "\x81\x5f"; // ＼: its second byte is '_'
    struct Case {
        const char* name;
        std::string text;
        int32_t limit;
        std::vector<std::string> lines;
    };
    // The limit counts bytes, and a two-byte character is never split: 15 of them fill 30 bytes,
    // and after 29 single bytes the next would end at 31, so it moves down whole. An underscore at
    // the start of a line is kept as text, which is why "ab__cd" gives "_cd". Right after a full
    // line it is used up by that break instead of giving an empty line.
    const Case cases[] = {
        {"16 two-byte at 30", repeat(ka, 16), 30, {repeat(ka, 15), ka}},
        {"15 two-byte at 30", repeat(ka, 15), 30, {repeat(ka, 15)}},
        {"underscore breaks", "ab_cd", 30, {"ab", "cd"}},
        {"two underscores", "ab__cd", 30, {"ab", "_cd"}},
        {"underscore at the end", "ab_", 30, {"ab"}},
        {"underscore at the start", "_ab", 30, {"_ab"}},
        {"underscore after a full line", repeat("x", 30) + "_yz", 30, {repeat("x", 30), "yz"}},
        {"29 one-byte then two-byte", repeat("x", 29) + ka, 30, {repeat("x", 29), ka}},
        {"a trail byte is no underscore", "a" + sjisUnderscoreTrail + "b", 30, {"a" + sjisUnderscoreTrail + "b"}},
        {"seven lines give five", "1_2_3_4_5_6_7", 30, {"1", "2", "3", "4", "5"}},
        {"limit 64", repeat("y", 130), 64, {repeat("y", 64), repeat("y", 64), "yy"}},
        {"empty", "", 30, {}},
        {"a lead byte at the very end", "ab\x82", 30, {"ab\x82"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout(c.text, c.limit), c.lines) << c.name;
    }
}

TEST_F(EventTest, TheOpeningPauseCountsFromTheLastRestart) {
    open("#start,stop\n#high,hello\n#high,second\n");
    headlessAdvanceClock(1500);
    // Without this restart the 1500 already passed would count too, and the Enter below would come
    // after the pause.
    restartEventClock();
    headlessAdvanceClock(EVENT_OPENING_PAUSE);
    EXPECT_EQ(eventTick(INPUT_ENTER), 1); // not yet: Enter is dropped
    EXPECT_EQ(eventStarted(), 0);
    headlessAdvanceClock(1);
    const int64_t paints = headlessPaintRequests();
    EXPECT_EQ(eventTick(INPUT_NONE), 1);
    EXPECT_EQ(eventStarted(), 1);
    EXPECT_GE(headlessPaintRequests(), paints + 1);
    // Once started, a restart changes nothing; only Enter advances.
    restartEventClock();
    // Had this tick or the Escape advanced the script, "second" would be up already and the first
    // Enter would return 0.
    EXPECT_EQ(eventTick(INPUT_NONE), 1);
    EXPECT_EQ(eventTick(INPUT_ESCAPE), 1);
    EXPECT_EQ(eventTick(INPUT_ENTER), 1); // "second"
    EXPECT_EQ(eventTick(INPUT_ENTER), 0); // the end
}

TEST_F(EventTest, OpeningSilencesTheMusicAndThePreambleStartsItsOwn) {
    open("#midi,ev.mgz\n#back,bg1.bgz\n#start,stop\n#high,hi\n");
    const auto& calls = headlessMusicCalls();
    // Checked before any tick: the song is opened by openEvent itself, not by the first advance.
    ASSERT_FALSE(headlessMusicFilesOpened().empty());
    const auto& song = headlessMusicFilesOpened().back();
    EXPECT_EQ(std::string(song.begin(), song.end()), fixtureMidi(104));
    EXPECT_FALSE(calls.empty());
    // The background is on the screen before the pause ends.
    EXPECT_EQ(pixel(320, 240), back);
    closeEvent();
    const size_t before = headlessMusicFilesOpened().size();
    open("#start,stop\n#high,hi\n");
    EXPECT_EQ(headlessMusicFilesOpened().size(), before); // silence
}

TEST_F(EventTest, HighThenLowLeavesOnlyTheLowerBalloonAndBothFaces) {
    open("#back,bg1.bgz\n#start,stop\n#highface,face1.bgz\n#lowface,face2.bgz\n#high,Up\n#low,Down\n");
    // One advance runs both face commands and stops at the first balloon, so "Down" is not drawn
    // yet.
    start();
    EXPECT_EQ(pixel(HIGH_BODY_X, HIGH_BODY_Y), SCENE_BALLOON_HIGH);
    EXPECT_EQ(pixel(LOW_BODY_X, LOW_BODY_Y), back);
    EXPECT_EQ(pixel(171, 11), back); // the balloon's key colour is not drawn
    EXPECT_EQ(pixelsOf(BLACK, 206, 26, 40, 20) > 0, true); // the text, in black
    EXPECT_EQ(eventTick(INPUT_ENTER), 1);
    EXPECT_EQ(pixel(HIGH_BODY_X, HIGH_BODY_Y), back);
    EXPECT_EQ(pixel(LOW_BODY_X, LOW_BODY_Y), SCENE_BALLOON_LOW);
    // Both faces lie outside the areas the balloons restore, so they survive the change of
    // balloon.
    EXPECT_EQ(pixel(45, 15), SCENE_FACE_COLORS[0]);
    EXPECT_EQ(pixel(545, 415), SCENE_FACE_COLORS[1]);
    EXPECT_GT(pixelsOf(BLACK, 56, 316, 60, 20), 0);
    EXPECT_EQ(eventTick(INPUT_ENTER), 0);
}

TEST_F(EventTest, MiddleTextIsWhiteAndErasesPartOfTheLowerFace) {
    open("#back,bg1.bgz\n#start,stop\n#lowface,face2.bgz\n#middle,MMMM\n#high,after\n");
    start();
    EXPECT_GT(pixelsOf(WHITE, 100, 220, 80, 20), 0);
    EXPECT_EQ(pixelsOf(BLACK, 100, 220, 80, 20), 0);
    // The restored rectangle reaches down to y 369, which cuts the top off the lower face drawn
    // just before.
    EXPECT_EQ(pixel(500, 369), back);               // inside the restored rectangle
    EXPECT_EQ(pixel(500, 370), SCENE_FACE_COLORS[1]); // below it
    EXPECT_EQ(eventTick(INPUT_ENTER), 1);
    EXPECT_GT(pixelsOf(BLACK, 206, 26, 60, 20), 0);   // black again after "#middle"
    EXPECT_EQ(pixelsOf(WHITE, 206, 26, 60, 20), 0);
}

TEST_F(EventTest, BattleTextRestoresItsRectangleFromTheBackground) {
    open("#back,bg1.bgz\n#start,stop\n#lowface,face2.bgz\n#battleface,battleface.bgz\n#battle,Fight\n"
         "#high,x\n");
    start();
    EXPECT_EQ(pixel(500, 359), back);               // the lower face inside 16..615 x 359..418
    EXPECT_EQ(pixel(500, 358), SCENE_FACE_COLORS[1]);
    EXPECT_EQ(pixel(500, 419), SCENE_FACE_COLORS[1]);
    EXPECT_EQ(pixel(10, 100), SCENE_BATTLEFACE_COLOR); // straight onto the screen
    EXPECT_GT(pixelsOf(BLACK, 16, 359, 60, 20), 0);
    // The upper balloon restores the lower one's area, (40, 300) 380 x 150,
    // from the background,
    // which never held the battle face.
    EXPECT_EQ(eventTick(INPUT_ENTER), 1);
    EXPECT_EQ(pixel(50, 305), back);
    // x 10 is left of the restored area, which starts at 40, so the battle face remains here.
    EXPECT_EQ(pixel(10, 305), SCENE_BATTLEFACE_COLOR);
}

TEST_F(EventTest, ClearBlacksOutWithoutPresenting) {
    open("#back,bg1.bgz\n#start,stop\n#highface,face1.bgz\n#high,one\n#clear,x\n");
    start();
    const int64_t paints = headlessPaintRequests();
    // "#clear" does not wait for an Enter. The same advance runs on to the end of the script, and
    // the screen can still be read afterwards because only closeEvent gives it up.
    EXPECT_EQ(eventTick(INPUT_ENTER), 0); // "#clear", then the end
    EXPECT_EQ(headlessPaintRequests(), paints);
    EXPECT_EQ(pixel(45, 15), BLACK);
    EXPECT_EQ(pixel(320, 240), BLACK);
    EXPECT_EQ(pixel(HIGH_BODY_X, HIGH_BODY_Y), BLACK);
}

// "#clear" blackens the background copy as well as the screen. The first advance runs it and stops
// at "#low"; when "#high" then restores the lower area, black comes back and not the colour of
// bg1.bgz.
TEST_F(EventTest, AfterClearTheNextBalloonRestoresBlack) {
    open("#back,bg1.bgz\n#start,stop\n#clear,x\n#low,one\n#high,two\n");
    start();
    EXPECT_EQ(pixel(LOW_BODY_X, LOW_BODY_Y), SCENE_BALLOON_LOW);
    EXPECT_EQ(pixel(300, 200), BLACK);
    EXPECT_EQ(eventTick(INPUT_ENTER), 1);
    EXPECT_EQ(pixel(LOW_BODY_X, LOW_BODY_Y), BLACK);
}

TEST_F(EventTest, AScriptWithoutStartIsReadWholeAtOpen) {
    // A name left by an earlier scene would otherwise still be there and fail the check for an
    // empty one below.
    eventResetNames();
    open("#midi,ev.mgz\n#back,bg2.bgz\n#high,never\n#enemy,nobody\n#lowface,face2.bgz\n");
    EXPECT_EQ(pixel(320, 240), SCENE_BACK_COLORS[1]);
    EXPECT_FALSE(headlessMusicFilesOpened().empty());
    start();
    // The whole script was taken as preamble, where "#midi" and "#back" work but "#high", "#enemy"
    // and "#lowface" do nothing.
    EXPECT_EQ(pixel(HIGH_BODY_X, HIGH_BODY_Y), SCENE_BACK_COLORS[1]);
    EXPECT_EQ(pixel(545, 415), SCENE_BACK_COLORS[1]);
    EXPECT_STREQ(eventEnemyName(), "");
    // Time alone does not end a scene that has run out of script; it waits for Enter.
    for (int i = 0; i < 3; ++i) {
        headlessAdvanceClock(1000);
        EXPECT_EQ(eventTick(INPUT_NONE), 1);
    }
    EXPECT_EQ(eventTick(INPUT_ENTER), 0);
}

TEST_F(EventTest, AScriptEndingInTheFirstAdvanceEndsAtTheFirstEnter) {
    open("#start,stop\n#enemy,end\n");
    start();
    EXPECT_STREQ(eventEnemyName(), "end");
    // The first advance has already met the end of the script, yet it returned 1 in start(), and
    // the scene stays until Enter.
    EXPECT_EQ(eventTick(INPUT_NONE), 1);
    EXPECT_EQ(eventTick(INPUT_ENTER), 0);
}

TEST_F(EventTest, AMissingScriptGivesABlackSceneThatEnterEnds) {
    ASSERT_TRUE(writeData());
    openEvent("no such script");
    ASSERT_NE(eventScreen(), nullptr);
    // This Enter falls within the pause, so it is dropped and does not end the scene.
    EXPECT_EQ(eventTick(INPUT_ENTER), 1);
    start();
    EXPECT_EQ(pixel(320, 240), BLACK);
    EXPECT_EQ(eventTick(INPUT_ENTER), 0);
}

TEST_F(EventTest, NoArchivesAtAllStillGiveAScene) {
    // writeData is not called here, so there is no archive to read from at all.
    openEvent("ev");
    ASSERT_NE(eventScreen(), nullptr);
    start();
    EXPECT_EQ(eventTick(INPUT_ENTER), 0);
    closeEvent();
}

TEST_F(EventTest, OnlyTwoFieldLinesAreCommands) {
    // "#enemy" has one field and "#enemy,a,b" three, so neither sets the name. "#high,x,y" is
    // skipped in the same way: had it stopped the advance, "shown" would need another Enter and
    // the last tick would return 1.
    open("#start,stop\n#enemy\n#enemy,a,b\n#unknown,x\nplain text\n#enemy,kept\n#high,x,y\n#high,shown\n");
    start();
    EXPECT_STREQ(eventEnemyName(), "kept");
    EXPECT_EQ(pixel(HIGH_BODY_X, HIGH_BODY_Y), SCENE_BALLOON_HIGH);
    EXPECT_EQ(eventTick(INPUT_ENTER), 0);
}

TEST_F(EventTest, NamesAreKeptAcrossScenesAndCutOnCharacters) {
    const std::string kana = "\x82\xa0";
    open("#start,stop\n#enemy,ch9\n#me,s0a2\n#high,x\n");
    start();
    closeEvent();
    EXPECT_STREQ(eventEnemyName(), "ch9");
    EXPECT_STREQ(eventPlayerName(), "s0a2");
    // This script names nobody, so both names can only come from the scene before.
    open("#start,stop\n#high,x\n");
    start();
    EXPECT_STREQ(eventEnemyName(), "ch9");
    EXPECT_STREQ(eventPlayerName(), "s0a2");
    closeEvent();

    open("#start,stop\n#enemy," + std::string(300, 'e') + "\n#me,a" + repeat(kana, 200) + "\n#high,x\n");
    start();
    EXPECT_EQ(std::string(eventEnemyName()), std::string(255, 'e'));
    // Names hold at most 255 bytes: 1 + 127 * 2 = 255 fits exactly.
    EXPECT_EQ(std::string(eventPlayerName()), "a" + repeat(kana, 127));
    closeEvent();
    open("#start,stop\n#me,ab" + repeat(kana, 200) + "\n#high,x\n");
    start();
    // Here 2 + 126 * 2 = 254, and one more character would need 256, so the cut comes a byte early
    // rather than through a character.
    EXPECT_EQ(std::string(eventPlayerName()), "ab" + repeat(kana, 126));
}

TEST_F(EventTest, ClosingKeepsTheMusicPlaying) {
    open("#midi,ev.mgz\n#start,stop\n#high,x\n");
    // Counted after the opening, so that only calls made by closeEvent could change it.
    const size_t calls = headlessMusicCalls().size();
    closeEvent();
    EXPECT_EQ(headlessMusicCalls().size(), calls);
    EXPECT_EQ(eventIsOpen(), 0);
    EXPECT_EQ(eventScreen(), nullptr);
    // A tick with no scene open is allowed and reports the end.
    EXPECT_EQ(eventTick(INPUT_ENTER), 0);
}

} // namespace

namespace {

TEST_F(EventTest, EveryStartWordBeginsWithThePause) {
    for (const char* word : {"stop", "go", "now", ""}) {
        // The empty word still gives two fields, "#start" and an empty one, so it counts as a
        // start line.
        open(std::string("#start,") + word + "\n#high,x\n");
        headlessAdvanceClock(EVENT_OPENING_PAUSE);
        EXPECT_EQ(eventTick(INPUT_ENTER), 1) << word;
        EXPECT_EQ(eventStarted(), 0) << word;
        headlessAdvanceClock(1);
        EXPECT_EQ(eventTick(INPUT_NONE), 1) << word;
        EXPECT_EQ(eventStarted(), 1) << word;
        // Each word needs a freshly opened scene, because a started one has no pause left to test.
        closeEvent();
    }
}

TEST_F(EventTest, ASecondHighLaysTheBalloonOverTheFirst) {
    // Ten wide letters against one narrow one: the first text reaches well past x 240, where the
    // second has nothing to draw.
    open("#back,bg1.bgz\n#start,stop\n#high,WWWWWWWWWW\n#high,i\n");
    start();
    EXPECT_GT(pixelsOf(BLACK, 206, 26, 220, 20), 0);
    EXPECT_EQ(eventTick(INPUT_ENTER), 1);
    // The second balloon covers the first one's text: only the short second
    // text is dark there now.
    EXPECT_EQ(pixel(HIGH_BODY_X, HIGH_BODY_Y), SCENE_BALLOON_HIGH);
    EXPECT_EQ(pixelsOf(BLACK, 240, 26, 180, 20), 0);
    EXPECT_GT(pixelsOf(BLACK, 206, 26, 30, 20), 0);
}

} // namespace
