// The title menu: entries by progress, the darkened menu area, the cursor
// with wrap-around, the title music, and the hidden sequence "zuq".

#include "scene_test_env.h"

#include "scenes/progress.h"

#include <string>

namespace {

// Opens the title menu on the headless backend and checks its entries, pixels, music and message
// boxes. open() writes the fixture data and a progress byte first, because the title reads both
// while opening and the progress decides how many entries there are. The tests then feed codes to
// titleTick(), which returns 0 for Enter and 1 while the menu stays, and read the choice or the
// screen afterwards. closeTitle() comes before the next opening wherever a test opens the title
// repeatedly.
class TitleTest : public SceneTest {
protected:
    void open(int progress) {
        ASSERT_TRUE(writeData());
        ASSERT_TRUE(writeProgressByte(progress));
        openTitle();
        ASSERT_NE(titleScreen(), nullptr);
    }
    int32_t channel(int32_t x, int32_t y, char c) { return surfaceGetChannel(titleScreen(), x, y, c); }
    // Whether the cursor column shows any white text in the row of entry i.
    bool arrowAt(int32_t i) {
        // Entries are 30 rows apart and 16 rows are searched, so entry 3 means rows 390 to 405. A
        // pixel counts when all three channels exceed 200, which neither the title colour 90, 120,
        // 150 nor its darkened form can reach.
        for (int32_t y = 300 + 30 * i; y < 300 + 30 * i + 16; ++y) {
            for (int32_t x = 160; x < 183; ++x) {
                if (channel(x, y, 'r') > 200 && channel(x, y, 'g') > 200 && channel(x, y, 'b') > 200) {
                    return true;
                }
            }
        }
        return false;
    }
    std::string hiddenCaption() {
        return "\xE9\x78\x82\xB3\x82\xEA\x82\xBF\x82\xE1\x82\xC1\x82\xBD\x82\xCC\x82\xCB\x81\x42";
    }
};

TEST_F(TitleTest, EntriesAndDarkenedHeightFollowTheProgress) {
    struct Case {
        int progress;
        int32_t entries;
        int32_t darkRows;
    };
    // The menu grows from two to four entries between progress 5 and 6, and the dark area by 30
    // rows an entry. It starts at row 294, so two entries end at 294 + 60 - 1 = 353 and four at
    // 413; its columns are 145 to 344.
    for (const Case& c : {Case{0, 2, 60}, Case{5, 2, 60}, Case{6, 4, 120}, Case{200, 4, 120}}) {
        open(c.progress);
        EXPECT_EQ(titleEntryCount(), c.entries) << c.progress;
        // (v div 3) x 2 of the title colour 90, 120, 150 is 60, 80, 100.
        const int32_t lastDark = 294 + c.darkRows - 1;
        EXPECT_EQ(channel(146, lastDark, 'r'), 60) << c.progress;
        EXPECT_EQ(channel(146, lastDark, 'g'), 80);
        EXPECT_EQ(channel(146, lastDark, 'b'), 100);
        EXPECT_EQ(channel(146, lastDark + 1, 'r'), 90);
        EXPECT_EQ(channel(146, 293, 'r'), 90);
        EXPECT_EQ(channel(145, 300, 'r'), 60);
        EXPECT_EQ(channel(344, 300, 'r'), 60);
        EXPECT_EQ(channel(144, 300, 'r'), 90);
        EXPECT_EQ(channel(345, 300, 'r'), 90);
        closeTitle();
    }
}

TEST_F(TitleTest, AnEmptyProgressFileCountsAsTwoEntries) {
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(dir->write("sa", ""));
    openTitle();
    EXPECT_EQ(titleEntryCount(), 2);
}

TEST_F(TitleTest, DarkeningRoundsDownBeforeDoubling) {
    struct Case {
        uint8_t v;
        int32_t dark;
    };
    // 5 gives 5 / 3 = 1, doubled 2, where doubling first would give 10 / 3 = 3. Likewise 2 must
    // give 0 and not 1. The values 255, 4 and 0 come out the same in either order.
    for (const Case& c : {Case{255, 170}, Case{2, 0}, Case{4, 2}, Case{0, 0}, Case{5, 2}}) {
        data.addPicture("title.bgz", fixtureBitmap(FixturePicture(640, 480, FixtureColor{c.v, c.v, c.v})));
        open(0);
        EXPECT_EQ(channel(300, 400, 'r'), c.v);
        EXPECT_EQ(channel(200, 330, 'g'), c.dark) << int(c.v);
        closeTitle();
    }
}

TEST_F(TitleTest, CursorWrapsBothWaysAndPresents) {
    // Progress 6 gives four entries, so moving up from entry 0 lands on 3.
    open(6);
    EXPECT_EQ(titleChoice(), 0);
    EXPECT_TRUE(arrowAt(0));
    const int64_t presents = headlessPaintRequests();
    EXPECT_EQ(titleTick(INPUT_UP), 1);
    EXPECT_EQ(titleChoice(), 3);
    EXPECT_TRUE(arrowAt(3));
    EXPECT_FALSE(arrowAt(0));
    EXPECT_GT(headlessPaintRequests(), presents);
    EXPECT_EQ(titleTick(INPUT_DOWN), 1);
    EXPECT_EQ(titleChoice(), 0);
    EXPECT_TRUE(arrowAt(0));
    EXPECT_FALSE(arrowAt(3));
    titleTick(INPUT_DOWN);
    titleTick(INPUT_DOWN);
    EXPECT_EQ(titleChoice(), 2);
    EXPECT_EQ(titleTick(INPUT_ENTER), 0);
    closeTitle();

    open(0);
    titleTick(INPUT_DOWN);
    EXPECT_EQ(titleChoice(), 1);
    titleTick(INPUT_DOWN);
    EXPECT_EQ(titleChoice(), 0);
    titleTick(INPUT_UP);
    EXPECT_EQ(titleChoice(), 1);
}

TEST_F(TitleTest, OtherCodesKeepTheMenu) {
    open(0);
    for (int32_t code : {INPUT_NONE, INPUT_ESCAPE, INPUT_SPACE, int32_t('a'), int32_t('~')}) {
        EXPECT_EQ(titleTick(code), 1) << code;
    }
    EXPECT_EQ(titleChoice(), 0);
}

TEST_F(TitleTest, OpeningStartsTheTitleSongAndClosingLeavesItPlaying) {
    open(0);
    const auto& opened = headlessMusicFilesOpened();
    ASSERT_FALSE(opened.empty());
    const std::string song = fixtureMidi(101);
    EXPECT_EQ(std::string(opened.back().begin(), opened.back().end()), song);
    const size_t calls = headlessMusicCalls().size();
    closeTitle();
    EXPECT_EQ(headlessMusicCalls().size(), calls);
    EXPECT_EQ(titleScreen(), nullptr);
    EXPECT_EQ(titleIsOpen(), 0);
}

TEST_F(TitleTest, TheHiddenSequence) {
    struct Case {
        const char* name;
        std::vector<int32_t> codes;
        size_t boxes;
    };
    // A wrong letter, space or escape drops the sequence, while arrows and an empty tick leave it
    // alone. The dropping letter is not tried as a new start, so in "z z u q" the second z only
    // resets and no box appears. In "z x z u q" the x has already reset, and the next z begins
    // again. A finished sequence starts over, so a further q does nothing.
    const Case cases[] = {
        {"z u q", {'z', 'u', 'q'}, 1},
        {"z z u q", {'z', 'z', 'u', 'q'}, 0},
        {"arrows between", {'z', INPUT_UP, 'u', INPUT_DOWN, INPUT_NONE, 'q'}, 1},
        {"space between", {'z', INPUT_SPACE, 'u', 'q'}, 0},
        {"escape between", {'z', 'u', INPUT_ESCAPE, 'q'}, 0},
        {"another letter", {'z', 'u', 'x', 'q'}, 0},
        {"twice", {'z', 'u', 'q', 'z', 'u', 'q'}, 2},
        {"again after a reset", {'z', 'x', 'z', 'u', 'q'}, 1},
        {"q alone after", {'z', 'u', 'q', 'q'}, 1},
    };
    for (const Case& c : cases) {
        // Drops the boxes of the case before, so the count below belongs to this case alone.
        headlessReset();
        open(0);
        for (int32_t code : c.codes) {
            EXPECT_EQ(titleTick(code), 1) << c.name;
        }
        EXPECT_EQ(headlessMessageBoxes().size(), c.boxes) << c.name;
        closeTitle();
    }
}

TEST_F(TitleTest, TheHiddenMessageTextCaptionAndFlags) {
    open(0);
    titleTick('z');
    titleTick('u');
    titleTick('q');
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    const HeadlessMessageBox& box = headlessMessageBoxes()[0];
    EXPECT_EQ(box.caption, hiddenCaption());
    EXPECT_EQ(box.flags, PLATFORM_MESSAGE_PLAIN);
    // The six lines below with a newline after each make 28 + 1 + 22 + 20 + 22 + 19 = 112 bytes.
    EXPECT_EQ(box.text.size(), 112u);
    const std::string ideographic = "\x81\x40";
    const std::string lines[6] = {
        "\x82\xA0\x82\xC8\x82\xBD\x96\x7B\x93\x96\x82\xC9\x82\xA2\x82\xA2\x90\x6C\x82\xCB\x81\x63\x81\x63 " +
            ideographic,
        "",
        ideographic + ideographic + ideographic + " \x83\x6D\x81\x69\x83\xA6\x83\xB6\x83\xA6\x81\x6A\x81\x5F",
        ideographic + ideographic + ideographic + ideographic + ideographic + "/, " + ideographic + ideographic +
            "\x82\xC2",
        ideographic + ideographic + ideographic + ideographic + " \x81\x69_\x81\x69\x81\x51," + ideographic +
            "\x81\x6A",
        ideographic + ideographic + ideographic + ideographic + ideographic + ideographic + " \x82\xB5\x82\xB5'",
    };
    std::string expected;
    for (const std::string& line : lines) {
        expected += line + "\n";
    }
    EXPECT_EQ(box.text, expected);
}

TEST_F(TitleTest, OpeningReadsTheProgressAfresh) {
    open(5);
    EXPECT_EQ(titleEntryCount(), 2);
    closeTitle();
    // Raises the stored progress across the limit between 5 and 6 while the title is closed.
    // openTitle() is called directly afterwards, since open() would overwrite that value.
    raiseProgress(6);
    openTitle();
    EXPECT_EQ(titleEntryCount(), 4);
}

TEST_F(TitleTest, WithoutDataTheTitleIsBlackAndSilent) {
    // With no files at all the menu counts as at progress 0, and Enter still works.
    openTitle();
    ASSERT_NE(titleScreen(), nullptr);
    EXPECT_EQ(titleEntryCount(), 2);
    EXPECT_EQ(channel(10, 10, 'r'), 0);
    EXPECT_TRUE(headlessMusicFilesOpened().empty());
    EXPECT_EQ(titleTick(INPUT_ENTER), 0);
}

} // namespace
