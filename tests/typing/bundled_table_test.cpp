// The kana table that ships with the game: every hiragana unit is there, every
// unit can be typed by its guide and by each of its spellings, also after
// "っ" and "ん", and everyday words type through the guide.

#include "archive/archive_index.h"
#include "battle/fighter.h"
#include "typing/kana_table.h"
#include "typing/typing_matcher.h"
#include "typing/word_list.h"

#include "sjis_text.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The ways of typing ん before a unit spelt `next`: "nn", and a single n
// before a spelling that does not begin with n. Then ん alone (nn, xn, n')
// with its own spellings, but only those that find a place among the ten
// candidates of the position, after every piece that begins with ん.
std::vector<std::string> nWaysBefore(const std::string& next, int32_t roomForNAlone) {
    std::vector<std::string> ways{"nn"};
    if (next[0] != 'n') {
        ways.push_back("n");
    }
    const KanaEntry* alone = kanaTableFind(sjis("ん").c_str());
    for (int32_t i = 1; alone != nullptr && i < kanaEntrySpellingCount(alone) && i < roomForNAlone; ++i) {
        ways.push_back(kanaEntrySpelling(alone, i));
    }
    return ways;
}

// The spellings of ん alone that find no place before `next`.
std::vector<std::string> nWaysCutBefore(int32_t roomForNAlone) {
    std::vector<std::string> cut;
    const KanaEntry* alone = kanaTableFind(sjis("ん").c_str());
    for (int32_t i = std::max(roomForNAlone, 1); alone != nullptr && i < kanaEntrySpellingCount(alone); ++i) {
        cut.push_back(kanaEntrySpelling(alone, i));
    }
    return cut;
}

// Places the pieces that begin with the ん at byte p take: two for each
// spelling of the two kana after it (if they are a unit) and of the one
// kana after it, one for a spelling that begins with n; what is left of
// the ten goes to ん alone.
int32_t roomForNAlone(const std::string& reading, size_t p) {
    const std::string after = reading.substr(p + 2);
    int32_t taken = 0;
    for (size_t length : {size_t{4}, size_t{2}}) {
        if (after.size() < length) {
            continue;
        }
        const KanaEntry* entry = kanaTableFind(after.substr(0, length).c_str());
        for (int32_t i = 0; entry != nullptr && i < kanaEntrySpellingCount(entry); ++i) {
            taken += kanaEntrySpelling(entry, i)[0] == 'n' ? 1 : 2;
        }
    }
    return taken >= 10 ? 0 : 10 - taken;
}

// ん before every unit of the table: each way that has a place, with each
// spelling of the unit after it; the ways of ん alone that have none are
// misses there.
TEST_F(BundledTableTest, NInEveryWayThatHasAPlaceBeforeEveryUnit) {
    const std::string ka = sjis("か");
    const std::string n = sjis("ん");
    int32_t cut = 0;
    for (const KanaEntry* entry : entries()) {
        const std::string unit = kanaEntryUnit(entry);
        SCOPED_TRACE(testing::PrintToString(unit));
        for (const std::string& after : {std::string(), ka}) {
            const std::string reading = ka + n + unit + after;
            const int32_t room = roomForNAlone(reading, 2);
            for (int32_t i = 0; i < kanaEntrySpellingCount(entry); ++i) {
                const std::string spelling = kanaEntrySpelling(entry, i);
                const std::string rest = spelling + (after.empty() ? "" : "ka");
                for (const std::string& way : nWaysBefore(spelling, room)) {
                    EXPECT_EQ(typeKeys(reading, "ka" + way + rest), 0) << "ka" << way << rest;
                }
                for (const std::string& way : nWaysCutBefore(room)) {
                    EXPECT_EQ(typeKeys(reading, "ka" + way + rest), -3) << "ka" << way << rest;
                    ++cut;
                }
            }
        }
    }
    EXPECT_GT(cut, 0);
}

// The units where ん alone has no place: the pieces with ん fill the ten.
TEST_F(BundledTableTest, BeforeLongUnitsNIsTypedWithTheNextKana) {
    struct Case {
        const char* reading;
        const char* keys;
        int expected; // 0 finished without a miss, -3 a miss on the way
    };
    const Case cases[] = {
        {"んじゃ", "nnja", 0},     {"んじゃ", "nzya", 0},     {"んじゃ", "nnzixya", 0}, {"んじゃ", "njixya", 0},
        {"んじゃ", "xnja", -3},    {"んじゃ", "n'ja", -3},    {"しんしゃ", "shinsha", 0}, {"しんしゃ", "sinnsixya", 0},
        {"しんしゃ", "shixnsha", -3}, {"かんちゃ", "kancha", 0}, {"かんちゃ", "kannchixya", 0},
        {"かんちゃ", "kaxncha", -3}, {"かんか", "kaxnka", 0},  {"かんか", "kan'ka", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeKeys(sjis(c.reading), c.keys), c.expected) << c.reading << " " << c.keys;
    }
}

// Spellings of common input methods beyond the guide's.
TEST_F(BundledTableTest, InputMethodSpellings) {
    struct Case {
        const char* reading;
        const char* keys;
    };
    const Case cases[] = {
        {"てぃ", "t'i"},   {"でぃ", "d'i"},   {"とぅ", "t'u"},   {"どぅ", "d'u"},  {"てゅ", "t'yu"},
        {"でゅ", "d'yu"},  {"ふぁ", "hwa"},   {"ふぃ", "hwi"},   {"ふぇ", "hwe"},  {"ふぉ", "hwo"},
        {"ふゅ", "hwyu"},  {"くぁ", "kwa"},   {"くぃ", "kwi"},   {"くぅ", "kwu"},  {"くぇ", "kwe"},
        {"くぉ", "kwo"},   {"くぁ", "qwa"},   {"う", "whu"},     {"いぇ", "ye"},   {"うぃ", "whi"},
        {"ぱーてぃー", "pa-t'i-"}, {"ふぁいる", "hwairu"}, {"てんぷら", "tenpura"}, {"ん", "xn"},
        {"ん", "n'"},      {"ゎ", "lwa"},     {"っ", "ltsu"},    {"ちゃ", "cya"},  {"し", "ci"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeKeys(sjis(c.reading), c.keys), 0) << c.reading << " " << c.keys;
    }
}

// Every word of every character file the build packed into "ta" (whatever
// the word lists hold today), with each way of typing each of its ん that
// has a place: the keys before it along the guide, the ん one way, the rest
// along the guide.
TEST_F(BundledTableTest, EveryBundledWordTakesEveryWayOfNThatHasAPlace) {
    const std::string built = TAVINE_DATA_DIR;
    const std::string ta = readBytesFromFile(built + "/ta");
    if (ta.empty()) {
        GTEST_SKIP() << "no built game data in " << built;
    }
    ASSERT_TRUE(writeBytesToFile("ta", ta));
    ArchiveIndex* index = archiveOpen("ta");
    ASSERT_NE(index, nullptr);
    std::vector<std::string> members;
    for (int32_t i = 0; i < index->count; ++i) {
        members.emplace_back(index->entries[i].header);
    }
    archiveClose(index);
    const std::string n = sjis("ん");
    int32_t words = 0;
    int32_t ns = 0;
    for (const std::string& member : members) {
        WordList* texts = wordListCreate();
        WordList* readings = wordListCreate();
        FighterProfile profile{};
        FighterWordTarget target{texts, readings, 0};
        loadFighterFile(member.c_str(), &profile, &target);
        // Character files are the members that name a name plate.
        const int32_t count = profile.name[0] != '\0' ? target.count : 0;
        for (int32_t w = 0; w < count; ++w) {
            const std::string reading = wordListGet(readings, w);
            const std::string word = wordListGet(texts, w);
            ++words;
            EXPECT_NE(typeThroughGuide(reading).substr(0, 4), "FAIL") << member << " " << word;
            for (size_t p = 0; p + 2 < reading.size(); p += 2) {
                if (reading.compare(p, 2, n) != 0) {
                    continue;
                }
                ++ns;
                // The keys that bring the matcher to this ん along the guide.
                MatcherPtr lead(typingMatcherCreate("", reading.c_str()));
                std::string before;
                while (lead->position < static_cast<int32_t>(p) && before.size() < 100) {
                    const char key = typingMatcherGuide(lead.get())[0];
                    if (key == '\0' || typingMatcherKey(lead.get(), static_cast<unsigned char>(key)) < 0) {
                        break;
                    }
                    before += key;
                }
                ASSERT_EQ(lead->position, static_cast<int32_t>(p)) << member << " " << word;
                const std::string next = typingMatcherGuide(lead.get()) + 2; // past the guide's "nn"
                for (const std::string& way : nWaysBefore(next, roomForNAlone(reading, p))) {
                    MatcherPtr m(typingMatcherCreate("", reading.c_str()));
                    int result = 1;
                    for (const char k : before + way) {
                        result = typingMatcherKey(m.get(), static_cast<unsigned char>(k));
                    }
                    for (int step = 0; step < 100 && result == 1; ++step) {
                        result = typingMatcherKey(m.get(), static_cast<unsigned char>(typingMatcherGuide(m.get())[0]));
                    }
                    EXPECT_TRUE(result == 0 && typingMatcherMisses(m.get()) == 0)
                        << member << " " << word << ": " << before << way << "...";
                }
            }
        }
        wordListDestroy(texts);
        wordListDestroy(readings);
    }
    EXPECT_GT(words, 100);
    EXPECT_GT(ns, 10);
}

} // namespace
