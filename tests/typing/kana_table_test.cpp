// The kana table: the hash buckets, what "type" lines become entries, the
// limits of the fixed storage, and byte-exact lookups.

#include "typing/kana_table.h"

#include "sjis_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes small "type" files into a temporary directory, loads them and checks what the kana table
// then holds. The table functions take no table argument, so these tests share one table, and the
// fixture resets it before and after each test to keep entries from carrying over. Tests of the
// file format go through load() and read back with spellingsOf(), while the chain and node pool
// tests insert keys directly.
class KanaTableTest : public ::testing::Test {
protected:
    void SetUp() override { kanaTableReset(); }
    void TearDown() override { kanaTableReset(); }

    // Writes the bytes as "type" in the temporary directory and loads them.
    int load(const std::string& bytes) {
        EXPECT_TRUE(dir.write("type", bytes));
        return kanaTableLoad();
    }

    // An unknown unit and an entry without spellings both give an empty list, so only a match with
    // a non-empty list also proves that the unit was found.
    std::vector<std::string> spellingsOf(const std::string& unit) {
        std::vector<std::string> out;
        const KanaEntry* entry = kanaTableFind(unit.c_str());
        if (entry == nullptr) {
            return out;
        }
        for (int32_t i = 0; i < kanaEntrySpellingCount(entry); ++i) {
            out.emplace_back(kanaEntrySpelling(entry, i));
        }
        return out;
    }

    TempDir dir;
};

// A bucket is the hash h = h * 31 + byte, taken modulo 3000. For "abc" that is 97 * 961 + 98 * 31
// + 99 = 96354, which leaves 354; for し, the bytes 0x82 0xB5, it is 130 * 31 + 181 = 4211, which
// leaves 1211.
TEST_F(KanaTableTest, BucketsFollowTheHash) {
    struct Case {
        std::string text;
        uint32_t bucket;
    };
    const Case cases[] = {
        {"abc", 354},
        {sjis("し"), 1211},
        {sjis("ん"), 1271},
        {sjis("っ"), 1223},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kanaTableBucket(c.text.c_str()), c.bucket) << c.text;
    }
    // Long texts wrap modulo 2^32 instead of overflowing.
    std::string longText(64, '\xFF');
    uint32_t h = 0;
    // The bytes must be read as unsigned: where char is signed, 0xFF would count as -1 instead of
    // 255.
    for (unsigned char b : longText) {
        h = h * 31u + b;
    }
    EXPECT_EQ(kanaTableBucket(longText.c_str()), h % 3000u);
}

TEST_F(KanaTableTest, MissingFileLeavesTheTableEmpty) {
    EXPECT_EQ(kanaTableLoad(), 0);
    EXPECT_EQ(kanaTableEntryCount(), 0);
    EXPECT_EQ(kanaTableFind(sjis("し").c_str()), nullptr);
}

// A file that can be read gives 1 even when nothing in it makes an entry. Blank lines, a unit
// without a spelling and an empty quoted field are skipped.
TEST_F(KanaTableTest, FilesWithoutEntriesStillLoad) {
    const std::string files[] = {
        "",
        "\n\n\n",
        sjis("し\nか\n") + "\n",
        sjis("し"),
        "\"\"\n",
    };
    for (const std::string& bytes : files) {
        kanaTableReset();
        EXPECT_EQ(load(bytes), 1);
        EXPECT_EQ(kanaTableEntryCount(), 0) << bytes;
    }
}

TEST_F(KanaTableTest, LinesBecomeEntriesInFileOrder) {
    ASSERT_EQ(load(sjis("し,si,shi,ci\nしゃ,sha,sya\nん,nn,xn\n")), 1);
    EXPECT_EQ(kanaTableEntryCount(), 3);
    EXPECT_EQ(spellingsOf(sjis("し")), (std::vector<std::string>{"si", "shi", "ci"}));
    EXPECT_EQ(spellingsOf(sjis("しゃ")), (std::vector<std::string>{"sha", "sya"}));
    EXPECT_EQ(spellingsOf(sjis("ん")), (std::vector<std::string>{"nn", "xn"}));
    const KanaEntry* entry = kanaTableFind(sjis("し").c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(kanaEntryUnit(entry)), sjis("し"));
    EXPECT_EQ(kanaEntrySpelling(entry, 3), nullptr);
    EXPECT_EQ(kanaEntrySpelling(entry, -1), nullptr);
}

TEST_F(KanaTableTest, LineEndsAndQuoting) {
    // CR LF, a lone CR, a last line without its end, and a quoted comma.
    ASSERT_EQ(load(sjis("か,ka,ca\r\nき,ki\rく,ku\n、,\",\"\nけ,ke")), 1);
    EXPECT_EQ(kanaTableEntryCount(), 5);
    EXPECT_EQ(spellingsOf(sjis("か")), (std::vector<std::string>{"ka", "ca"}));
    EXPECT_EQ(spellingsOf(sjis("き")), (std::vector<std::string>{"ki"}));
    EXPECT_EQ(spellingsOf(sjis("く")), (std::vector<std::string>{"ku"}));
    EXPECT_EQ(spellingsOf(sjis("、")), (std::vector<std::string>{","}));
    EXPECT_EQ(spellingsOf(sjis("け")), (std::vector<std::string>{"ke"}));
}

// The unit itself is not among the thirty: with 31 spellings, s0 to s29 are stored and s30 is
// dropped.
TEST_F(KanaTableTest, AtMostThirtySpellingsPerUnit) {
    struct Case {
        int fields;
        int32_t stored;
    };
    const Case cases[] = {{1, 1}, {29, 29}, {30, 30}, {31, 30}, {45, 30}};
    for (const Case& c : cases) {
        kanaTableReset();
        std::string line = "a";
        for (int i = 0; i < c.fields; ++i) {
            line += ",s" + std::to_string(i);
        }
        ASSERT_EQ(load(line + "\nb,after\n"), 1);
        const KanaEntry* entry = kanaTableFind("a");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(kanaEntrySpellingCount(entry), c.stored) << c.fields;
        EXPECT_STREQ(kanaEntrySpelling(entry, c.stored - 1), ("s" + std::to_string(c.stored - 1)).c_str());
        // The next line is read as usual after an over-long one.
        EXPECT_EQ(spellingsOf("b"), (std::vector<std::string>{"after"}));
    }
}

TEST_F(KanaTableTest, TheFirstDefinitionOfAUnitWins) {
    ASSERT_EQ(load(sjis("し,si\nし,shi,ci\nか,ka\n")), 1);
    EXPECT_EQ(kanaTableEntryCount(), 3); // the second line still takes a place
    EXPECT_EQ(spellingsOf(sjis("し")), (std::vector<std::string>{"si"}));
    EXPECT_EQ(spellingsOf(sjis("か")), (std::vector<std::string>{"ka"}));
}

TEST_F(KanaTableTest, LinesBeyondTheStorageAreIgnored) {
    std::string bytes;
    for (int i = 0; i < 310; ++i) {
        bytes += "u" + std::to_string(i) + ",s" + std::to_string(i) + "\n";
        if (i % 50 == 0) {
            // This adds two lines without a spelling at i = 0, 50 and so on. Twelve of them come
            // before u299, which would fall outside the 300 places if they took any.
            bytes += "lonely\n\n"; // skipped lines do not count
        }
    }
    ASSERT_EQ(load(bytes), 1);
    EXPECT_EQ(kanaTableEntryCount(), KANA_ENTRY_CAPACITY);
    EXPECT_EQ(spellingsOf("u0"), (std::vector<std::string>{"s0"}));
    EXPECT_EQ(spellingsOf("u299"), (std::vector<std::string>{"s299"}));
    EXPECT_EQ(kanaTableFind("u300"), nullptr);
    EXPECT_EQ(kanaTableFind("u309"), nullptr);
}

// A slot keeps nine bytes of text, so the twelve letters become abcdefghi. The text given to a
// lookup is not cut the same way, so the full unit is not found.
TEST_F(KanaTableTest, OverlongFieldsAreCutToTheirSlots) {
    ASSERT_EQ(load("abcdefghijkl,1234567890abc,ok\n"), 1);
    EXPECT_EQ(kanaTableFind("abcdefghijkl"), nullptr);
    const KanaEntry* entry = kanaTableFind("abcdefghi");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(kanaEntryUnit(entry), "abcdefghi");
    EXPECT_STREQ(kanaEntrySpelling(entry, 0), "123456789");
    EXPECT_STREQ(kanaEntrySpelling(entry, 1), "ok");
}

TEST_F(KanaTableTest, LookupsAreByteExact) {
    ASSERT_EQ(load(sjis("し,shi\nしゃ,sha\n")), 1);
    // These sit close to the stored keys: the katakana of the same sound, a longer text starting
    // with しゃ, the first byte of し alone, and し with a byte added. A match on a mere prefix would
    // show up here.
    const std::string misses[] = {sjis("シ"), sjis("しゃし"), "\x82", "", sjis("し") + "a"};
    for (const std::string& text : misses) {
        EXPECT_EQ(kanaTableFind(text.c_str()), nullptr) << text;
    }
    EXPECT_EQ(kanaTableFind(nullptr), nullptr);
    EXPECT_NE(kanaTableFind(sjis("し").c_str()), nullptr);
}

TEST_F(KanaTableTest, NewNodesGoToTheHeadOfTheirChain) {
    // Two distinct keys of one bucket, found among two-letter texts.
    static std::vector<std::string> keys;
    keys.clear();
    // The search tries three-letter texts in order and stops at two in the bucket of abc. It finds
    // git with hash 102354, then jmm with hash 105354, both 354 modulo 3000.
    for (char a = 'a'; a <= 'z' && keys.size() < 2; ++a) {
        for (char b = 'a'; b <= 'z' && keys.size() < 2; ++b) {
            for (char c = 'a'; c <= 'z' && keys.size() < 2; ++c) {
                const std::string text{a, b, c};
                if (kanaTableBucket(text.c_str()) == kanaTableBucket("abc") && text != "abc") {
                    keys.push_back(text);
                }
            }
        }
    }
    ASSERT_EQ(keys.size(), 2u);
    KanaHashNode* first = kanaTableFindOrInsert(keys[0].c_str(), 0);
    KanaHashNode* second = kanaTableFindOrInsert(keys[1].c_str(), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->next, nullptr);
    // An equal key returns the node already there, whatever index it brings.
    const std::string copy = keys[0];
    EXPECT_EQ(kanaTableFindOrInsert(copy.c_str(), 7), first);
    EXPECT_EQ(first->entryIndex, 0);
}

TEST_F(KanaTableTest, TheNodePoolRunsOut) {
    // Being static, the keys are still alive when TearDown resets the table after the body. They
    // are pushed before the first insert because a growing vector moves its strings and can change
    // what c_str() points to.
    static std::vector<std::string> keys;
    keys.clear();
    for (int i = 0; i <= KANA_NODE_CAPACITY; ++i) {
        keys.push_back("k" + std::to_string(i));
    }
    for (int i = 0; i < KANA_NODE_CAPACITY; ++i) {
        ASSERT_NE(kanaTableFindOrInsert(keys[i].c_str(), 0), nullptr) << i;
    }
    EXPECT_EQ(kanaTableFindOrInsert(keys[KANA_NODE_CAPACITY].c_str(), 0), nullptr);
    // Keys already there are still found.
    EXPECT_NE(kanaTableFindOrInsert(keys[0].c_str(), 0), nullptr);
}

TEST_F(KanaTableTest, ResetEmptiesTheTable) {
    ASSERT_EQ(load(sjis("し,shi\n")), 1);
    kanaTableReset();
    EXPECT_EQ(kanaTableEntryCount(), 0);
    EXPECT_EQ(kanaTableFind(sjis("し").c_str()), nullptr);
    // The same unit comes back with another spelling: had the old entry survived, the first
    // definition would win and give shi.
    ASSERT_EQ(load(sjis("し,si\n")), 1);
    EXPECT_EQ(spellingsOf(sjis("し")), (std::vector<std::string>{"si"}));
}

TEST(KanaVowel, OnlyTheFiveLowerCaseVowels) {
    for (int c = -1; c < 256; ++c) {
        const bool vowel = c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
        EXPECT_EQ(isVowel(c), vowel) << c;
    }
    EXPECT_FALSE(isVowel('A'));
    EXPECT_FALSE(isVowel('y'));
    EXPECT_FALSE(isVowel('n'));
}

} // namespace
