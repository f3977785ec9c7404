// Character files: key lines, numbers, texts, word lines and their limit,
// and the header reader that stops at "#end".

#include "battle/fighter.h"

#include "archive/member_stream.h"
#include "battle_test_env.h"
#include "support/tar_writer.h"
#include "typing/word_list.h"

#include <cstring>
#include <string>

namespace {

// Exercises character-file reading at three levels: one key and value through applyFighterKey, a
// whole member of the "ta" archive through loadFighterFile, and the header part through
// readFighterHeader on an open stream. Each test starts with a cleared profile and two new word
// lists; those that read a file first write "ta" into the temporary directory made by the base
// class. The lists run in parallel, so one index names the display text and the reading of the
// same word. Where a value must be left alone, tests often preset a non-zero one, which a stray
// write would replace.
class FighterTest : public BattleTestBase {
protected:
    void SetUp() override {
        BattleTestBase::SetUp();
        fighterProfileClear(&profile);
        displays = wordListCreate();
        readings = wordListCreate();
        ASSERT_NE(displays, nullptr);
        ASSERT_NE(readings, nullptr);
    }
    void TearDown() override {
        // The fixture owns both lists; a load only fills them through FighterWordTarget, so they
        // are released here, before the base takes down its environment.
        wordListDestroy(displays);
        wordListDestroy(readings);
        BattleTestBase::TearDown();
    }
    // "ta" holding one member "f" with the given text.
    void writeCharacter(const std::string& text) { ASSERT_TRUE(writeArchive("ta", {{"f", text}})); }

    FighterProfile profile{};
    WordList* displays = nullptr;
    WordList* readings = nullptr;
};

// When assigned is false, expected is ignored and the field must keep its earlier value.
struct NumberCase {
    const char* value;
    bool assigned;
    int32_t expected;
};

TEST_F(FighterTest, NumberValues) {
    // Leading blanks and a sign are accepted, then digits must run to the end of the text, so "35
    // " is refused while " 35" gives 35. An empty value stores 0, but a lone blank or sign is
    // refused. The result must fit int32_t: 2147483647 is stored, 2147483648 is not.
    const NumberCase cases[] = {
        {"35", true, 35},
        {"35x", false, 0},
        {" 35", true, 35},
        {"\t 35", true, 35},
        {"35 ", false, 0},
        {"", true, 0},
        {"-12", true, -12},
        {"+7", true, 7},
        {"007", true, 7},
        {"-", false, 0},
        {"+", false, 0},
        {" ", false, 0},
        {"x35", false, 0},
        {"3 5", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999999", false, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        fighterProfileClear(&profile);
        // No row expects 99, so a refused value stays distinct from a stored 0, as with "" against
        // "-".
        profile.offense = 99;
        applyFighterKey(&profile, "offense", c.value);
        EXPECT_EQ(profile.offense, c.assigned ? c.expected : 99);
    }
}

TEST_F(FighterTest, EveryKeyFillsItsField) {
    applyFighterKey(&profile, "number", "1");
    applyFighterKey(&profile, "offense", "2");
    applyFighterKey(&profile, "defense", "3");
    applyFighterKey(&profile, "speed", "4");
    applyFighterKey(&profile, "time", "5");
    EXPECT_EQ(profile.number, 1);
    EXPECT_EQ(profile.offense, 2);
    EXPECT_EQ(profile.defense, 3);
    EXPECT_EQ(profile.speed, 4);
    EXPECT_EQ(profile.time, 5);
    // None of the five number keys writes life or hitPoints, so both keep the cleared 0.
    EXPECT_EQ(profile.life, 0);
    EXPECT_EQ(profile.hitPoints, 0);

    const char* keys[] = {"name", "nature", "opera", "singer", "stand", "win", "lose",
                          "damage", "attack", "special", "wink", "midi", "next", "perfect"};
    // Must stay in the same order as keys. The pointers are taken before any key is applied, so
    // the check relies on the texts being written in place inside the profile.
    const char* fields[] = {profile.name,   profile.nature, profile.opera, profile.singer, profile.stand,
                            profile.win,    profile.lose,   profile.damage, profile.attack, profile.special,
                            profile.wink,   profile.midi,   profile.next,   profile.perfect};
    for (size_t i = 0; i < std::size(keys); ++i) {
        // The value is a temporary string that dies with this statement, so the profile has to
        // copy the text. Each value carries its key's name, which exposes two keys swapped.
        applyFighterKey(&profile, keys[i], (std::string("v_") + keys[i]).c_str());
    }
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_STREQ(fields[i], (std::string("v_") + keys[i]).c_str()) << keys[i];
    }
    // The seven pictures by pose.
    const char* poses[] = {"stand", "win", "lose", "damage", "attack", "special", "wink"};
    for (int32_t pose = 0; pose < POSE_COUNT; ++pose) {
        EXPECT_STREQ(fighterPicture(&profile, pose), (std::string("v_") + poses[pose]).c_str());
    }
    EXPECT_EQ(fighterPicture(&profile, -1), nullptr);
    EXPECT_EQ(fighterPicture(&profile, 7), nullptr);
}

TEST_F(FighterTest, KeysAreExactAndUnknownOnesIgnored) {
    profile.offense = 5;
    // A different case or a trailing space makes another key, and "life" is no key although the
    // profile has a field of that name.
    applyFighterKey(&profile, "Offense", "35");
    applyFighterKey(&profile, "offense ", "35");
    applyFighterKey(&profile, "life", "35");
    applyFighterKey(&profile, "hitpoints", "35");
    EXPECT_EQ(profile.offense, 5);
    EXPECT_EQ(profile.life, 0);
}

TEST_F(FighterTest, LongTextKeepsItsFirst127Bytes) {
    const std::string value(200, 'q');
    applyFighterKey(&profile, "nature", value.c_str());
    EXPECT_EQ(std::strlen(profile.nature), 127u);
    EXPECT_EQ(std::string(profile.nature), value.substr(0, 127));
    // Exactly 127 bytes fit uncut, and the new text fully replaces the earlier one.
    applyFighterKey(&profile, "nature", std::string(127, 'r').c_str());
    EXPECT_EQ(std::string(profile.nature), std::string(127, 'r'));
    // The neighbouring field is untouched.
    EXPECT_STREQ(profile.opera, "");
}

TEST_F(FighterTest, LoadReadsKeysAndWords) {
    writeCharacter("#offense,35\n"
                   "#name,plate.bgz\n"
                   "#offense,36\n"                 // the later value wins
                   "#defense,1,2\n"                // three fields: ignored
                   ";comment,not a word\n"
                   "#end\n"
                   "W1," FIXTURE_AIUEO "\n"
                   "W2,x,y\n"                      // three fields: ignored
                   ";W3,note\n"                    // comment, not a word
                   "#speed,44\n"                   // after #end: still applied here
                   "W4," FIXTURE_KATANA "\n");
    // Starting at 55 shows that the load resets the count: it ends at 2, not 57.
    FighterWordTarget target{displays, readings, 55};
    EXPECT_EQ(loadFighterFile("f", &profile, &target), 1);
    EXPECT_EQ(profile.offense, 36);
    EXPECT_EQ(profile.defense, 0);
    EXPECT_EQ(profile.speed, 44);
    EXPECT_STREQ(profile.name, "plate.bgz");
    ASSERT_EQ(target.count, 2);
    EXPECT_STREQ(wordListGet(displays, 0), "W1");
    EXPECT_STREQ(wordListGet(readings, 0), FIXTURE_AIUEO);
    EXPECT_STREQ(wordListGet(displays, 1), "W4");
    EXPECT_STREQ(wordListGet(readings, 1), FIXTURE_KATANA);
}

TEST_F(FighterTest, PlayerLoadIgnoresWords) {
    writeCharacter("#time,30\n#end\nW1," FIXTURE_AIUEO "\n#offense,9\n");
    // With a null target the word line is passed over and reading goes on, so the offense line
    // behind it still counts.
    EXPECT_EQ(loadFighterFile("f", &profile, nullptr), 1);
    EXPECT_EQ(profile.time, 30);
    EXPECT_EQ(profile.offense, 9);
    EXPECT_EQ(wordListCount(displays), 0);
}

TEST_F(FighterTest, CarriageReturnStaysInTheLastField) {
    writeCharacter("#offense,35\r\n#name,abc\r\n");
    profile.offense = 3;
    EXPECT_EQ(loadFighterFile("f", &profile, nullptr), 1);
    // Lines end at "\n" alone, so the value is "35\r"; the trailing byte makes the number refused
    // and 3 stays, while the text field below keeps it.
    EXPECT_EQ(profile.offense, 3);
    EXPECT_STREQ(profile.name, "abc\r");
}

TEST_F(FighterTest, AThousandWordsAtMost) {
    std::string text = "#end\n";
    for (int i = 0; i < 1200; ++i) {
        text += "w" + std::to_string(i) + "," FIXTURE_KANA_A "\n";
        // Index 999 is the thousandth word, so the key line sits directly behind the last word
        // that is taken.
        if (i == 999) {
            text += "#offense,77\n"; // after the 1000th word: never read
        }
    }
    writeCharacter(text);
    FighterWordTarget target{displays, readings, 0};
    EXPECT_EQ(loadFighterFile("f", &profile, &target), 1);
    EXPECT_EQ(target.count, 1000);
    EXPECT_EQ(wordListCount(displays), 1000);
    EXPECT_EQ(wordListCount(readings), 1000);
    EXPECT_STREQ(wordListGet(displays, 0), "w0");
    EXPECT_STREQ(wordListGet(displays, 999), "w999");
    EXPECT_EQ(profile.offense, 0);

    // Without a word target there is no limit: the key line is read.
    fighterProfileClear(&profile);
    EXPECT_EQ(loadFighterFile("f", &profile, nullptr), 1);
    EXPECT_EQ(profile.offense, 77);
}

TEST_F(FighterTest, MissingArchiveChangesNothing) {
    profile.offense = 12;
    FighterWordTarget target{displays, readings, 5};
    EXPECT_EQ(loadFighterFile("f", &profile, &target), 0);
    EXPECT_EQ(profile.offense, 12);
    // A failed open returns 0 before the count is reset, so 5 survives.
    EXPECT_EQ(target.count, 5);
}

TEST_F(FighterTest, MissingMemberReadsAsEmpty) {
    writeCharacter("#offense,35\n");
    profile.offense = 12;
    FighterWordTarget target{displays, readings, 5};
    // The archive opens, so the result is 1 and the count drops to 0; the return value alone does
    // not tell a missing member from an empty one.
    EXPECT_EQ(loadFighterFile("nosuch", &profile, &target), 1);
    EXPECT_EQ(profile.offense, 12);
    EXPECT_EQ(target.count, 0);
}

TEST_F(FighterTest, HeaderStopsAtEnd) {
    ASSERT_TRUE(writeArchive("ta", {{"f", "#offense,35\n#end\n#defense,44\nW1," FIXTURE_AIUEO "\n"},
                                    {"g", "#speed,3\n#name,x,y\n;c,d\n#end\n"}}));
    MemberStream* stream = streamCreate("ta");
    ASSERT_NE(stream, nullptr);
    // Unlike loadFighterFile, which applies keys behind "#end" too, this reader leaves
    // "#defense,44" unread.
    readFighterHeader(stream, "f", &profile);
    EXPECT_EQ(profile.offense, 35);
    EXPECT_EQ(profile.defense, 0);
    // The stream stays usable for the next file.
    readFighterHeader(stream, "g", &profile);
    EXPECT_EQ(profile.speed, 3);
    EXPECT_STREQ(profile.name, "");
    readFighterHeader(stream, "missing", &profile);
    // The 35 comes from "f" and has outlasted two more reads: the header reader does not clear the
    // profile, so a caller reusing one for several files must clear it in between.
    EXPECT_EQ(profile.offense, 35);
    streamDestroy(stream);
}

TEST_F(FighterTest, HeaderOnANullStreamDoesNothing) {
    // A null stream is accepted and leaves the profile as SetUp cleared it.
    readFighterHeader(nullptr, "f", &profile);
    EXPECT_EQ(profile.offense, 0);
}

} // namespace
