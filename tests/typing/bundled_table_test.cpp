// The kana table that ships with the game: every hiragana unit is there, every
// unit can be typed by its guide and by each of its spellings, also after
// "っ" and "ん", and everyday words type through the guide.

#include "typing/kana_table.h"
#include "typing/typing_matcher.h"

#include "sjis_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

class BundledTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        kanaTableReset();
        // The game reads the table in CP932; convert the UTF-8 source the way
        // the data build does.
#ifdef _WIN32
        // No iconv on Windows: the table as the data build made it.
        const std::string built = TAVINE_DATA_DIR "/type";
        std::ifstream in(built, std::ios::binary);
        if (!in) {
            GTEST_SKIP() << "no built game data in " << TAVINE_DATA_DIR;
        }
        std::ofstream(dir.file("type"), std::ios::binary) << in.rdbuf();
#else
        const std::string command =
            "iconv -f UTF-8 -t CP932 '" TAVINE_SOURCE_DIR "/data/type' > '" + dir.file("type") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
#endif
        ASSERT_EQ(kanaTableLoad(), 1);
        ASSERT_GT(kanaTableEntryCount(), 0);
    }
    void TearDown() override { kanaTableReset(); }

    // Every distinct unit of the table, in file order.
    std::vector<const KanaEntry*> entries() const {
        std::vector<const KanaEntry*> out;
        std::set<std::string> seen;
        for (const std::string& line : lines()) {
            const std::string unit = line.substr(0, line.find(','));
            if (seen.insert(unit).second) {
                out.push_back(kanaTableFind(unit.c_str()));
            }
        }
        return out;
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::FILE* file = std::fopen("type", "rb");
        if (file == nullptr) {
            return out;
        }
        std::string line;
        for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
            if (c == '\n') {
                out.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        if (!line.empty()) {
            out.push_back(line);
        }
        std::fclose(file);
        return out;
    }

    TempDir dir;
};

struct MatcherDeleter {
    void operator()(TypingMatcher* m) const { typingMatcherDestroy(m); }
};
using MatcherPtr = std::unique_ptr<TypingMatcher, MatcherDeleter>;

// Types the first letter of the guide until the word is finished; returns the
// keys typed, or a text starting with "FAIL" (no key types capitals) on a
// miss or a stall.
std::string typeThroughGuide(const std::string& reading) {
    MatcherPtr m(typingMatcherCreate("", reading.c_str()));
    std::string typed;
    for (int step = 0; step < 200; ++step) {
        const char* guide = typingMatcherGuide(m.get());
        if (guide[0] == '\0') {
            return "FAIL empty guide after " + typed;
        }
        typed += guide[0];
        const int result = typingMatcherKey(m.get(), static_cast<unsigned char>(guide[0]));
        if (result < 0) {
            return "FAIL miss after " + typed;
        }
        if (result == 0) {
            return typingMatcherMisses(m.get()) == 0 ? typed : "FAIL misses";
        }
    }
    return "FAIL stalled after " + typed;
}

// Types the keys; 0 when the last one finished the word without a miss.
int typeKeys(const std::string& reading, const std::string& keys) {
    MatcherPtr m(typingMatcherCreate("", reading.c_str()));
    int result = -2;
    for (char k : keys) {
        result = typingMatcherKey(m.get(), static_cast<unsigned char>(k));
        if (result != 1) {
            break;
        }
    }
    return typingMatcherMisses(m.get()) == 0 ? result : -3;
}

std::string initialGuide(const std::string& reading) {
    MatcherPtr m(typingMatcherCreate("", reading.c_str()));
    return typingMatcherGuide(m.get());
}

TEST_F(BundledTableTest, EveryLineIsAnEntryWithinTheStorage) {
    const std::vector<std::string> all = lines();
    EXPECT_EQ(kanaTableEntryCount(), static_cast<int32_t>(all.size()));
    EXPECT_LE(kanaTableEntryCount(), KANA_ENTRY_CAPACITY);
    EXPECT_EQ(entries().size(), all.size()) << "a unit is defined twice";
}

TEST_F(BundledTableTest, SpellingsAreTypeableAndDistinct) {
    for (const KanaEntry* entry : entries()) {
        ASSERT_NE(entry, nullptr);
        const std::string unit = kanaEntryUnit(entry);
        SCOPED_TRACE(testing::PrintToString(unit));
        EXPECT_TRUE(unit.size() == 2 || unit.size() == 4);
        std::set<std::string> seen;
        for (int32_t i = 0; i < kanaEntrySpellingCount(entry); ++i) {
            const std::string spelling = kanaEntrySpelling(entry, i);
            EXPECT_FALSE(spelling.empty());
            EXPECT_TRUE(seen.insert(spelling).second) << spelling << " twice";
            for (char c : spelling) {
                // Keys arrive as input codes 33..126 with capitals folded.
                EXPECT_TRUE(c >= 33 && c <= 126 && !(c >= 'A' && c <= 'Z')) << spelling;
            }
        }
    }
}

TEST_F(BundledTableTest, EveryHiraganaIsAUnit) {
    for (uint32_t cp = 0x3041; cp <= 0x3093; ++cp) {
        const std::string kana{static_cast<char>(0x82), static_cast<char>(0x9F + (cp - 0x3041))};
        EXPECT_NE(kanaTableFind(kana.c_str()), nullptr) << "U+" << std::hex << cp;
    }
    for (const char* mark : {"ー", "、", "。"}) {
        EXPECT_NE(kanaTableFind(sjis(mark).c_str()), nullptr) << mark;
    }
}

TEST_F(BundledTableTest, EveryUnitTypesByItsGuideAndEverySpelling) {
    const std::string ka = sjis("か");
    for (const KanaEntry* entry : entries()) {
        const std::string unit = kanaEntryUnit(entry);
        const std::string first = kanaEntrySpelling(entry, 0);
        SCOPED_TRACE(testing::PrintToString(unit) + " " + first);
        EXPECT_EQ(initialGuide(unit), first);
        EXPECT_EQ(typeThroughGuide(unit), first);
        for (int32_t i = 0; i < kanaEntrySpellingCount(entry); ++i) {
            const std::string spelling = kanaEntrySpelling(entry, i);
            EXPECT_EQ(typeKeys(unit, spelling), 0) << spelling;
            EXPECT_EQ(typeKeys(ka + unit, "ka" + spelling), 0) << spelling;
        }
        // After "ん" and "っ" and doubled, the guide stays typeable.
        for (const std::string& before : {ka, ka + sjis("ん"), ka + sjis("っ"), unit}) {
            const std::string reading = before + unit;
            EXPECT_NE(typeThroughGuide(reading).substr(0, 4), "FAIL")
                << testing::PrintToString(reading) << " " << typeThroughGuide(reading);
        }
        // The guide shown at the start is what gets typed, except where a
        // doubled vowel stands for "っ" (the matcher wants "っ" alone there).
        const std::string withN = ka + sjis("ん") + unit;
        EXPECT_EQ(typeKeys(withN, initialGuide(withN)), 0) << initialGuide(withN);
        if (!isVowel(static_cast<unsigned char>(first[0]))) {
            const std::string withTsu = ka + sjis("っ") + unit;
            EXPECT_EQ(typeKeys(withTsu, initialGuide(withTsu)), 0) << initialGuide(withTsu);
        }
    }
}

TEST_F(BundledTableTest, EverydayWordsTypeThroughTheGuide) {
    struct Case {
        const char* reading;
        const char* guide;
    };
    const Case cases[] = {
        {"がっこう", "gakkou"},
        {"きっぷ", "kippu"},
        {"しんぶん", "shinnbunn"},
        {"ちぇっく", "chekku"},
        {"ふぁいる", "fairu"},
        {"ぱーてぃー", "pa-thi-"},
        {"こんにちは", "konnnichiha"},
        {"きんようび", "kinnyoubi"},
        {"せんえん", "sennenn"},
        {"じゃんけん", "jannkenn"},
        {"まっちゃ", "maccha"},
        {"はっしゃ", "hassha"},
        {"りょこう", "ryokou"},
        {"うぃんどう", "winndou"},
        {"でぃすく", "dhisuku"},
        {"とぅーる", "twu-ru"},
        {"あっ", "axtu"},
        {"こんにちは、せかい！", "konnnichiha,sekai!"},
        {"「はい」。", "[hai]."},
        {"ゐど", "wyido"},
        {"ぢづ", "didu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        const std::string full = sjis(c.reading);
        EXPECT_EQ(initialGuide(full), c.guide);
        EXPECT_EQ(typeThroughGuide(full), c.guide);
        EXPECT_EQ(typeKeys(full, c.guide), 0);
    }
}

TEST_F(BundledTableTest, OtherCommonSpellingsOfWords) {
    struct Case {
        const char* reading;
        const char* keys;
    };
    const Case cases[] = {
        {"しんぶん", "sinbunn"},
        {"しんぶん", "shixnbuxn"},
        {"がっこう", "gaxtukou"},
        {"がっこう", "galtsukou"},
        {"ちぇっく", "tyekku"},
        {"ちぇっく", "chixekku"},
        {"きんようび", "kin'youbi"},
        {"きんようび", "kinyoubi"},
        {"せんえん", "sen'enn"},
        {"ふぁいる", "huxairu"},
        {"ふぁいる", "fwairu"},
        {"ぱーてぃー", "pa-texi-"},
        {"つづく", "tuduku"},
        {"じしょ", "zisyo"},
        {"じゃんけん", "zyankenn"},
        {"ちゃっと", "tyatto"},
        {"くぁ", "qa"},
        {"てぃっしゅ", "thissyu"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeKeys(sjis(c.reading), c.keys), 0) << c.reading << " " << c.keys;
    }
}

} // namespace
