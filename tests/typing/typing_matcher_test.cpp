// The typing matcher on a small table: candidates for each position, the
// "ん" and "っ" rules, the ten candidate slots, misses and the guide, and
// readings that are not made of two-byte kana.

#include "typing/typing_matcher.h"

#include "typing/kana_table.h"

#include "sjis_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The small table of the game's typing rules: enough to show every case.
const char* const SMALL_TABLE =
    "か,ka,ca\n"
    "じ,ji,zi\n"
    "じゃ,ja,jya,zya\n"
    "ん,nn,xn\n"
    "な,na\n"
    "ち,chi,ti\n"
    "ちゃ,cha,tya,cya\n"
    "あ,a\n"
    "っ,xtu,ltu\n";

using Candidates = std::vector<std::pair<std::string, std::string>>; // spelling, piece (UTF-8)

class TypingMatcherTest : public ::testing::Test {
protected:
    void SetUp() override { loadTable(SMALL_TABLE); }
    void TearDown() override {
        typingMatcherDestroy(matcher);
        kanaTableReset();
    }

    void loadTable(const std::string& utf8) {
        kanaTableReset();
        ASSERT_TRUE(dir.write("type", sjis(utf8)));
        ASSERT_EQ(kanaTableLoad(), 1);
    }

    // A fresh matcher for a reading given in UTF-8 kana or as raw bytes.
    TypingMatcher* start(const std::string& reading, bool raw = false) {
        typingMatcherDestroy(matcher);
        matcher = typingMatcherCreate("word", raw ? reading.c_str() : sjis(reading).c_str());
        return matcher;
    }

    // Types each key, returning the result of the last one.
    int type(const std::string& keys) {
        int result = -2;
        for (char k : keys) {
            result = typingMatcherKey(matcher, static_cast<unsigned char>(k));
        }
        return result;
    }

    Candidates candidates(const std::vector<std::pair<std::string, std::string>>& utf8) {
        Candidates out;
        for (const auto& [spelling, piece] : utf8) {
            out.emplace_back(spelling, sjis(piece));
        }
        return out;
    }

    Candidates live() const {
        Candidates out;
        for (int32_t i = 0; i < matcher->candidateCount; ++i) {
            out.emplace_back(matcher->candidateSpellings[i], matcher->candidatePieces[i]);
        }
        return out;
    }

    std::string guide() const { return typingMatcherGuide(matcher); }

    TempDir dir;
    TypingMatcher* matcher = nullptr;
};

TEST_F(TypingMatcherTest, CreateCopiesTheTexts) {
    std::string display = "漢字";
    std::string reading = sjis("かんじ");
    matcher = typingMatcherCreate(display.c_str(), reading.c_str());
    ASSERT_NE(matcher, nullptr);
    display[0] = 'x';
    reading[0] = 'x';
    EXPECT_STREQ(typingMatcherDisplayText(matcher), "漢字");
    EXPECT_EQ(std::string(typingMatcherReading(matcher)), sjis("かんじ"));
    EXPECT_EQ(typingMatcherMisses(matcher), 0);
    EXPECT_EQ(matcher->position, 0);
    EXPECT_EQ(matcher->guideCapacity, 20); // the first guide doubles the 10-byte buffer
    EXPECT_EQ(typingMatcherCreate(nullptr, "a"), nullptr);
    EXPECT_EQ(typingMatcherCreate("a", nullptr), nullptr);
}

TEST_F(TypingMatcherTest, KanjiCandidatesAndGuide) {
    start("かんじ");
    EXPECT_EQ(live(), candidates({{"ka", "か"}, {"ca", "か"}}));
    EXPECT_EQ(guide(), "kannji");
    EXPECT_EQ(type("ka"), 1);
    EXPECT_EQ(matcher->position, 2);
    EXPECT_EQ(live(), candidates({{"nnji", "んじ"},
                                  {"nji", "んじ"},
                                  {"nnzi", "んじ"},
                                  {"nzi", "んじ"},
                                  {"nn", "ん"},
                                  {"xn", "ん"}}));
    EXPECT_EQ(guide(), "nnji");
    type("n");
    EXPECT_EQ(guide(), "nji"); // the rest of the first live candidate
}

TEST_F(TypingMatcherTest, AnyAcceptedSpellingFinishesTheWord) {
    struct Case {
        const char* reading;
        const char* keys;
        int32_t position; // after all keys but the last
    };
    const Case cases[] = {
        {"かんじ", "kanji", 2},  // one unit for んじ
        {"かんじ", "kannji", 2},
        {"かんじ", "kaxnji", 4}, // ん and じ apart
        {"かんじ", "canzi", 2},
        {"かんな", "kannna", 2},
        {"っち", "cchi", 0},
        {"っち", "tti", 0},
        {"っち", "xtuchi", 2},
        {"っちゃ", "ttya", 0},
        {"っちゃ", "ltucya", 2},
        {"っあ", "xtua", 2},
        {"ちゃ", "cya", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reading) + " " + c.keys);
        start(c.reading);
        const std::string keys = c.keys;
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            ASSERT_EQ(typingMatcherKey(matcher, keys[i]), 1) << "key " << i;
        }
        EXPECT_EQ(matcher->position, c.position);
        EXPECT_EQ(typingMatcherKey(matcher, keys.back()), 0);
        EXPECT_EQ(typingMatcherMisses(matcher), 0);
        EXPECT_EQ(guide(), "");
        EXPECT_EQ(matcher->candidateCount, 0);
    }
}

TEST_F(TypingMatcherTest, NBeforeAnNUnitMustBeDoubled) {
    start("かんな");
    type("ka");
    EXPECT_EQ(live(), candidates({{"nnna", "んな"}, {"nn", "ん"}, {"xn", "ん"}}));
    EXPECT_EQ(guide(), "nnna");
    EXPECT_EQ(type("nn"), 1);
    EXPECT_EQ(typingMatcherKey(matcher, 'a'), -1); // nnna wants n, nn has ended
    EXPECT_EQ(typingMatcherMisses(matcher), 1);
    EXPECT_EQ(type("na"), 0);
}

TEST_F(TypingMatcherTest, SmallTsuDoublesTheNextLetter) {
    struct Case {
        const char* reading;
        std::vector<std::pair<std::string, std::string>> expected;
        const char* guide;
    };
    const Case cases[] = {
        {"っち", {{"cchi", "っち"}, {"tti", "っち"}, {"xtu", "っ"}, {"ltu", "っ"}}, "cchi"},
        {"っちゃ",
         {{"ccha", "っちゃ"},
          {"ttya", "っちゃ"},
          {"ccya", "っちゃ"},
          {"cchi", "っち"},
          {"tti", "っち"},
          {"xtu", "っ"},
          {"ltu", "っ"}},
         "ccha"},
        // あ's first spelling begins with a vowel: no doubled candidates.
        {"っあ", {{"xtu", "っ"}, {"ltu", "っ"}}, "xtua"},
        {"っ", {{"xtu", "っ"}, {"ltu", "っ"}}, "xtu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        start(c.reading);
        EXPECT_EQ(live(), candidates(c.expected));
        EXPECT_EQ(guide(), c.guide);
    }
}

TEST_F(TypingMatcherTest, GuideLooksAheadWithFirstSpellings) {
    struct Case {
        const char* reading;
        const char* guide;
    };
    const Case cases[] = {
        {"かっあ", "kaaa"}, // the look-ahead doubles also before a vowel
        {"かっち", "kacchi"},
        {"かんな", "kannna"},
        {"かじゃちゃ", "kajacha"},
        {"かん", "kann"},
        {"かぬか", "kaka"}, // a unit the table lacks leaves no trace
        {"かんぬか", "kaka"},
    };
    for (const Case& c : cases) {
        start(c.reading);
        EXPECT_EQ(guide(), c.guide) << c.reading;
    }
    start("かっあ");
    type("ka");
    EXPECT_EQ(guide(), "xtua"); // at the っ the guide follows its own spellings
}

TEST_F(TypingMatcherTest, TenSlotsAtMost) {
    start("んじゃ");
    EXPECT_EQ(live(), candidates({{"nnja", "んじゃ"},
                                  {"nja", "んじゃ"},
                                  {"nnjya", "んじゃ"},
                                  {"njya", "んじゃ"},
                                  {"nnzya", "んじゃ"},
                                  {"nzya", "んじゃ"},
                                  {"nnji", "んじ"},
                                  {"nji", "んじ"},
                                  {"nnzi", "んじ"},
                                  {"nzi", "んじ"}}));
    // ん alone found no free slot, so its xn is not on offer here.
    EXPECT_EQ(typingMatcherKey(matcher, 'x'), -1);
    EXPECT_EQ(type("nzya"), 0);
    // Every spelling of the shorter piece んじ completes it, ゃ to go.
    for (const char* keys : {"nnji", "nji", "nnzi", "nzi"}) {
        start("んじゃ");
        EXPECT_EQ(type(keys), 1) << keys;
        EXPECT_EQ(matcher->position, 4) << keys;
        EXPECT_EQ(typingMatcherMisses(matcher), 0) << keys;
    }
}

TEST_F(TypingMatcherTest, MissRunsCountOnce) {
    start("かか");
    struct Step {
        char key;
        int result;
        int32_t misses;
    };
    const Step steps[] = {
        {'j', -1, 1}, {'j', -1, 1}, {'j', -1, 1}, {'k', 1, 1}, {'j', -1, 2},
        {'a', 1, 2},  {'z', -1, 3}, {'c', 1, 3},  {'a', 0, 3}, {'a', -1, 4},
        {'k', -1, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(typingMatcherKey(matcher, s.key), s.result);
        EXPECT_EQ(typingMatcherMisses(matcher), s.misses);
    }
}

TEST_F(TypingMatcherTest, AMissChangesNothingElse) {
    start("かんじ");
    type("kan");
    const Candidates before = live();
    const std::string guideBefore = guide();
    const int32_t typed = matcher->typed;
    EXPECT_EQ(typingMatcherKey(matcher, 'q'), -1);
    EXPECT_EQ(live(), before);
    EXPECT_EQ(guide(), guideBefore);
    EXPECT_EQ(matcher->typed, typed);
    EXPECT_EQ(matcher->position, 2);
}

TEST_F(TypingMatcherTest, KeysThatNoSpellingHoldAreMisses) {
    const int keys[] = {2, 3, 4, 5, 32, '1', '9', 'K', '-', 0, 255, 256, -1, 'k' + 256};
    for (int key : keys) {
        start("か");
        EXPECT_EQ(typingMatcherKey(matcher, key), -1) << key;
        EXPECT_EQ(typingMatcherMisses(matcher), 1) << key;
        EXPECT_EQ(guide(), "ka");
    }
}

TEST_F(TypingMatcherTest, DuplicateSpellingsNeverComplete) {
    loadTable("か,ka,ka\nき,ki\n");
    start("かき");
    EXPECT_EQ(type("ka"), 1);
    EXPECT_EQ(matcher->candidateCount, 2);
    EXPECT_EQ(matcher->position, 0);
    EXPECT_EQ(typingMatcherKey(matcher, 'k'), -1);
    EXPECT_EQ(guide(), "ki"); // what is left of candidate 0, then the next unit
}

TEST_F(TypingMatcherTest, ResetStartsTheWordAgain) {
    start("かんじ");
    type("kaqn");
    typingMatcherReset(matcher);
    EXPECT_EQ(matcher->position, 0);
    EXPECT_EQ(matcher->typed, 0);
    EXPECT_EQ(typingMatcherMisses(matcher), 0);
    EXPECT_EQ(guide(), "kannji");
    EXPECT_EQ(type("kanji"), 0);
}

TEST_F(TypingMatcherTest, GuideCapacityDoubles) {
    std::string reading;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        reading += "か";
        expected += "ka";
    }
    start(reading);
    EXPECT_EQ(guide(), expected);
    // 20 at first, doubled whenever fewer than 12 bytes would be left.
    EXPECT_EQ(matcher->guideCapacity, 160);
    for (int i = 0; i < 39; ++i) {
        ASSERT_EQ(type("ka"), 1);
    }
    EXPECT_EQ(guide(), "ka");
    EXPECT_EQ(type("ka"), 0);
    EXPECT_EQ(matcher->guideCapacity, 160); // it never shrinks
}

TEST_F(TypingMatcherTest, AnEmptyTableMakesEveryKeyAMiss) {
    kanaTableReset();
    start("かんじ");
    EXPECT_EQ(matcher->candidateCount, 0);
    EXPECT_EQ(guide(), "");
    EXPECT_EQ(typingMatcherKey(matcher, 'k'), -1);
    EXPECT_EQ(typingMatcherMisses(matcher), 1);
}

TEST_F(TypingMatcherTest, AnEmptyReadingIsFinishedAtOnce) {
    start("");
    EXPECT_EQ(guide(), "");
    EXPECT_EQ(typingMatcherKey(matcher, 'a'), -1);
}

TEST_F(TypingMatcherTest, AnUnknownUnitAfterATypedOneShowsNoStaleGuide) {
    // The candidate slots still hold the unit just typed; neither the guide
    // nor the keys may take it for the unknown unit that follows.
    loadTable("ちゃ,cha\nか,ka\n");
    struct Case {
        const char* reading;
        const char* keys;
        const char* guide;
    };
    const Case cases[] = {
        {"ちゃぬ", "cha", ""},
        {"ちゃぬか", "cha", "ka"},
        {"かぬ", "ka", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        start(c.reading);
        EXPECT_EQ(type(c.keys), 1);
        EXPECT_EQ(matcher->candidateCount, 0);
        EXPECT_EQ(guide(), c.guide);
        EXPECT_EQ(typingMatcherKey(matcher, 'c'), -1);
        EXPECT_EQ(typingMatcherKey(matcher, 'k'), -1);
    }
}

TEST_F(TypingMatcherTest, ReadingsWithStrayBytesStayInsideTheReading) {
    // One-byte characters and odd lengths: pieces never reach past the NUL,
    // and a stray byte is a unit no table knows, so keys there are misses.
    loadTable("か,ka\nん,nn\nっ,xtu\na,a\nな,na\n");
    struct Case {
        std::string reading;
        const char* keys;   // typed first, all accepted
        int lastResult;     // result of the last of them
        const char* guide;  // after them
    };
    const std::string ka = sjis("か");
    const std::string n = sjis("ん");
    const std::string tsu = sjis("っ");
    const Case cases[] = {
        {ka + "a", "ka", 1, ""},
        {ka + "\x82", "ka", 1, ""},
        {"a" + ka, "", -2, "ka"}, // the look-ahead steps over the stray byte
        {"\x82", "", -2, ""},
        {n + "\x82", "nn", 1, ""},
        {tsu + "\x82", "xtu", 1, ""},
        {n + "a" + ka, "nn", 1, "ka"},
        {ka + "\xF1" + ka, "ka", 1, "ka"},
        {"\x82" + n + ka, "", -2, "nnka"},
        {ka + n + "\x82", "kann", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reading));
        start(c.reading, true);
        EXPECT_EQ(type(c.keys), c.lastResult);
        EXPECT_EQ(guide(), c.guide);
        EXPECT_LE(static_cast<size_t>(matcher->position), c.reading.size());
        for (int key : {int('a'), int('k'), int('n'), int('x'), 0x82, 0xF1}) {
            EXPECT_EQ(typingMatcherKey(matcher, key), -1) << key;
        }
    }
}

TEST_F(TypingMatcherTest, GuideOfStrayBytesSkipsThem) {
    loadTable("か,ka\nん,nn\nっ,xtu\n");
    const std::string ka = sjis("か");
    start("a" + ka + "\x82" + sjis("ん") + ka + sjis("っ") + "z", true);
    // The look-ahead moves byte by byte over what it cannot find.
    EXPECT_EQ(guide(), "kannka");
}

} // namespace
