// The player's own words: lines read into Shift-JIS words of the kana the
// table knows, every reason a line cannot be used (with its line number and
// the character concerned), the file's own limits, the message told once in
// the game, and the training entry じぶんの言葉 that fights with the words.

#include "scene_test_env.h"

#include "battle/battle_scene.h"
#include "scenes/my_words.h"
#include "scenes/records.h"
#include "support/play_driver.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// ね こ し しゃ っ ん ー か た な あ い う, each with one spelling.
const char* const TABLE = "\x82\xcb,ne\n\x82\xb1,ko\n\x82\xb5,si\n\x82\xb5\x82\xe1,sya\n\x82\xc1,xtu\n"
                          "\x82\xf1,nn\n\x81\x5b,-\n\x82\xa9,ka\n\x82\xbd,ta\n\x82\xc8,na\n"
                          "\x82\xa0,a\n\x82\xa2,i\n\x82\xa4,u\n";

class MyWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headlessReset();
        kanaTableReset();
        ASSERT_TRUE(dir.write("type", TABLE));
        ASSERT_EQ(kanaTableLoad(), 1);
        myWordsClear();
    }
    void TearDown() override {
        myWordsClear();
        kanaTableReset();
        headlessReset();
    }
    int32_t parse(const std::string& text) { return myWordsParse(text.data(), text.size()); }

    TempDir dir;
};

TEST_F(MyWordsTest, LinesBecomeShiftJisWordsOfTheTablesKana) {
    const std::string file = "\xEF\xBB\xBF"            // a byte-order mark
                             "; my words\n"
                             "\n"
                             "猫,ねこ\n"
                             "  子猫 ,\tコネコ  \r\n"   // spaces around, katakana, a CR
                             "しゃっこー,しゃっこー\n"  // a two-kana unit, っ, ー
                             "ABC あ,あいう";          // no line end at the end
    ASSERT_EQ(parse(file), 4);
    EXPECT_EQ(myWordsProblemCount(), 0);
    EXPECT_STREQ(myWordsText(0), "\x94L");
    EXPECT_STREQ(myWordsReading(0), "\x82\xcb\x82\xb1");
    EXPECT_STREQ(myWordsText(1), "\x8Eq\x94L");
    EXPECT_STREQ(myWordsReading(1), "\x82\xb1\x82\xcb\x82\xb1");
    EXPECT_STREQ(myWordsReading(2), "\x82\xb5\x82\xe1\x82\xc1\x82\xb1\x81\x5b");
    EXPECT_STREQ(myWordsText(3), "ABC \x82\xa0");
    EXPECT_EQ(myWordsText(4), nullptr);
    EXPECT_STREQ(myWordsProblemsText(), "");
}

TEST_F(MyWordsTest, EveryLineThatCannotBeUsedIsToldWithItsReason) {
    const std::string thirtyOne(31 * 3, '\0');
    std::string longText;
    for (int i = 0; i < 31; ++i) {
        longText += "猫";
    }
    std::string longReading;
    for (int i = 0; i < 31; ++i) {
        longReading += "か"; // 62 letters to type
    }
    struct Case {
        std::string line;
        int32_t kind;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {"猫ねこ", MY_WORDS_NO_COMMA, ""},
        {",ねこ", MY_WORDS_NO_TEXT, ""},
        {"猫,", MY_WORDS_NO_READING, ""},
        {"猫,\xff\xfe", MY_WORDS_NOT_UTF8, ""},
        {"\xc0\xaf,ねこ", MY_WORDS_NOT_UTF8, ""},               // an overlong form
        {"\xed\xa0\x80,ねこ", MY_WORDS_NOT_UTF8, ""},           // a surrogate
        {std::string("猫\0,ねこ", 9), MY_WORDS_NOT_UTF8, ""},   // a NUL byte
        {"😀,ねこ", MY_WORDS_NOT_SHIFT_JIS, "U+1F600"},
        {"猫\x01,ねこ", MY_WORDS_NOT_SHIFT_JIS, "U+0001"},
        {"猫,neko", MY_WORDS_NOT_KANA, "n"},
        {"猫,ね子", MY_WORDS_NOT_KANA, "\x8Eq"},
        {"ヴァイオリン,ゔぁいおりん", MY_WORDS_NOT_IN_TABLE, "U+3094"}, // ゔ has no Shift-JIS code
        {"ヴ,ヴ", MY_WORDS_NOT_IN_TABLE, "\x83\x94"},                 // kept as the katakana it was
        {"犬,いぬ", MY_WORDS_NOT_IN_TABLE, "\x82\xca"},                // ぬ: the table lacks it
        {longText + ",ねこ", MY_WORDS_TEXT_TOO_LONG, ""},
        {"猫," + longReading, MY_WORDS_READING_TOO_LONG, ""},
        {"猫," + std::string(2000, 'x'), MY_WORDS_TEXT_TOO_LONG, ""},  // a line past any box
    };
    std::string file = "; every line below but the last is wrong\n";
    for (const Case& c : cases) {
        file += c.line + "\n";
    }
    file += "猫,ねこ\n";
    ASSERT_EQ(parse(file), 1);
    ASSERT_EQ(myWordsProblemCount(), static_cast<int32_t>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line.substr(0, 40));
        const MyWordsProblem* p = myWordsProblem(static_cast<int32_t>(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->line, static_cast<int32_t>(i) + 2);
        EXPECT_EQ(p->kind, cases[i].kind);
        EXPECT_EQ(std::string(p->detail), cases[i].detail);
    }
    // The message names the file, the count, the line numbers and the reasons
    // of the first ten, and how many more there are.
    const std::string message = myWordsProblemsText();
    EXPECT_NE(message.find("my-words.txt"), std::string::npos);
    EXPECT_NE(message.find("\n2 \x8Ds\x96\xDA: "), std::string::npos) << message;       // 2 行目:
    EXPECT_NE(message.find("U+1F600 \x82\xCD"), std::string::npos); // U+1F600 は…
    EXPECT_NE(message.find("\n11 \x8Ds\x96\xDA: "), std::string::npos);
    EXPECT_EQ(message.find("\n12 \x8Ds\x96\xDA: "), std::string::npos);
    EXPECT_NE(message.find(" 7 "), std::string::npos); // ほかに 7 行あります
}

TEST_F(MyWordsTest, TheFilesOwnLimits) {
    // Past the words a battle holds.
    std::string many;
    for (int i = 0; i < MY_WORDS_LIMIT + 2; ++i) {
        many += "猫,ねこ\n";
    }
    EXPECT_EQ(parse(many), MY_WORDS_LIMIT);
    ASSERT_EQ(myWordsProblemCount(), 2);
    EXPECT_EQ(myWordsProblem(0)->kind, MY_WORDS_TOO_MANY);
    EXPECT_EQ(myWordsProblem(0)->line, MY_WORDS_LIMIT + 1);
    // Past the bytes that are read: the words before the cut are kept.
    std::string big = "猫,ねこ\n";
    while (big.size() <= MY_WORDS_FILE_LIMIT) {
        big += "; " + std::string(1000, 'x') + "\n";
    }
    big += "猫,ねこ\n";
    EXPECT_EQ(parse(big), 1);
    ASSERT_EQ(myWordsProblemCount(), 1);
    EXPECT_EQ(myWordsProblem(0)->kind, MY_WORDS_TOO_BIG);
    EXPECT_EQ(myWordsProblem(0)->line, 0);
}

TEST_F(MyWordsTest, TheFileBesideSaIsReadAndAMissingOrUnreadableOneStopsNothing) {
    EXPECT_EQ(myWordsLoad(), 0);
    EXPECT_EQ(myWordsProblemCount(), 0);
    ASSERT_TRUE(dir.write(MY_WORDS_FILE, "猫,ねこ\nいぬ\n"));
    EXPECT_EQ(myWordsLoad(), 1);
    EXPECT_EQ(myWordsProblemCount(), 1);
    // Told once, in a box of the game.
    myWordsTellOnce();
    myWordsTellOnce();
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    EXPECT_NE(headlessMessageBoxes()[0].text.find("2 \x8Ds\x96\xDA"), std::string::npos);
    EXPECT_NE(headlessMessageBoxes()[0].flags & PLATFORM_MESSAGE_WARNING, 0);
    // A folder where the file should be.
    std::filesystem::remove(MY_WORDS_FILE);
    std::filesystem::create_directory(MY_WORDS_FILE);
    EXPECT_EQ(myWordsLoad(), 0);
    ASSERT_EQ(myWordsProblemCount(), 1);
    EXPECT_EQ(myWordsProblem(0)->kind, MY_WORDS_UNREADABLE);
}

class OwnWordsFlowTest : public SceneTest {};

// With own words the training list ends with じぶんの言葉, whatever the
// progress allows of the list, and the fight is fought with those words: the
// fixture's own fighter file has none, so only they can make it winnable.
TEST_F(OwnWordsFlowTest, TheTrainingListEndsWithTheOwnWordsFighter) {
    data.addFighterPictures(MY_WORDS_FIGHTER, 1);
    data.addCharacter(MY_WORDS_FIGHTER, {{"number", "42"}});
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(dir->write(MY_WORDS_FILE, "アイウ,あいう\n猫,ねこ\nカタナ,かたな\n"));
    // Progress 0: the list itself offers C1 only; the own words come second.
    const PlayReport report = playGame({{TITLE_TRAINING, 1}});
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_EQ(report.battles.size(), 1u);
    EXPECT_EQ(report.battles[0].opponentNumber, 42);
    EXPECT_TRUE(report.battles[0].won);
    // Line 2 could not be used (ね, こ are not in the fixture's table): told once.
    size_t told = 0;
    for (const HeadlessMessageBox& box : headlessMessageBoxes()) {
        told += box.text.find("2 \x8Ds\x96\xDA") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(told, 1u);
    RecordBook* book = recordBookCreate();
    ASSERT_EQ(loadRecords(book, nullptr, 0), RECORDS_LOADED);
    ASSERT_EQ(recordBookCount(book), 1);
    EXPECT_STREQ(recordBookEntry(book, 0)->opponent, MY_WORDS_FIGHTER);
    EXPECT_EQ(recordBookEntry(book, 0)->mode, RECORD_MODE_TRAINING);
    recordBookDestroy(book);
}

TEST_F(OwnWordsFlowTest, WithoutUsableWordsTheListIsAsItWas) {
    data.addCharacter(MY_WORDS_FIGHTER, {{"number", "42"}});
    ASSERT_TRUE(writeData());
    ASSERT_TRUE(dir->write(MY_WORDS_FILE, "; nothing yet\nねこ\n"));
    ASSERT_TRUE(writeProgressByte(1));
    sceneTick(SCENE_START);
    openSelect("trchar", SELECT_MODE_STORY, "s00.mgz");
    ASSERT_EQ(selectEntryCount(), 2);
    EXPECT_STREQ(selectEntryName(1), "C2");
    closeSelect();
}

} // namespace
