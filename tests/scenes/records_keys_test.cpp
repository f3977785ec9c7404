// The records file's second version: the key and unit counts over all fights
// and the last ten, read back exactly; the end line that makes a file cut at
// any line end damaged; the first version still read; a bounded size; and a
// fight recorded with its counts.

#include "scenes/records.h"

#include "platform/headless/headless.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct BookDeleter {
    void operator()(RecordBook* b) const { recordBookDestroy(b); }
};
using BookPtr = std::unique_ptr<RecordBook, BookDeleter>;

#define KANA_SHI "\x82\xb5"
#define KANA_SHA "\x82\xb5\x82\xe1"

std::string textOf(RecordBook* book) {
    size_t size = 0;
    const char* text = recordBookText(book, &size);
    return std::string(text, size);
}

KeyTally tallyOf(int32_t seed) {
    KeyTally t;
    keyTallyClear(&t);
    keyTallyAddKey(&t, 'a', 10 + seed, seed % 3);
    keyTallyAddKey(&t, ' ', 1, 1);
    keyTallyAddKey(&t, '%', 2, 0);
    keyTallyAddUnit(&t, KANA_SHI, 5, seed % 2);
    keyTallyAddUnit(&t, KANA_SHA, 1, 2);
    return t;
}

FightRecord fight() {
    FightRecord f{};
    f.won = 1;
    f.keysPerMinute = 200;
    f.accuracyTenths = 975;
    return f;
}

// Adds n fights against ch1 in training, each with its counts.
void addFights(RecordBook* book, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const FightRecord f = fight();
        ASSERT_GE(recordBookAdd(book, "ch1", RECORD_MODE_TRAINING, &f), 0);
        int32_t last = 0;
        const RecordEntry* e = recordBookEntry(book, 0);
        last = e->recent[e->recentCount - 1].number;
        const KeyTally t = tallyOf(last);
        recordBookAddKeys(book, last, &t);
    }
}

bool sameTally(const KeyTally& a, const KeyTally& b) {
    for (int32_t k = 0; k < KEY_TALLY_KEYS; ++k) {
        if (a.keys[k].typed != b.keys[k].typed || a.keys[k].missed != b.keys[k].missed) {
            return false;
        }
    }
    if (a.unitCount != b.unitCount) {
        return false;
    }
    for (int32_t i = 0; i < a.unitCount; ++i) {
        const KeyCount* other = keyTallyFindUnit(&b, a.units[i].unit);
        if (other == nullptr || other->typed != a.units[i].count.typed || other->missed != a.units[i].count.missed) {
            return false;
        }
    }
    return true;
}

TEST(RecordKeysTest, CountsOverAllFightsAndTheLastTenComeBackExactly) {
    BookPtr book(recordBookCreate());
    addFights(book.get(), 12);
    ASSERT_EQ(recordBookRecentKeysCount(book.get()), RECORD_RECENT);
    int32_t first = 0;
    int32_t last = 0;
    recordBookRecentKeys(book.get(), 0, &first);
    recordBookRecentKeys(book.get(), RECORD_RECENT - 1, &last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 12);
    // All twelve in the total, the last ten in the recent sum.
    const KeyTally* all = recordBookKeys(book.get());
    EXPECT_EQ(all->keys['a'].typed, 12 * 10 + (1 + 12) * 12 / 2);
    EXPECT_EQ(keyTallyFindUnit(all, KANA_SHA)->missed, 24);
    KeyTally recent;
    recordBookRecentKeysSum(book.get(), &recent);
    EXPECT_EQ(recent.keys['a'].typed, 10 * 10 + (3 + 12) * 10 / 2);
    EXPECT_EQ(keyTallyFindUnit(&recent, KANA_SHI)->missed, 5); // the odd numbers 3..11

    const std::string text = textOf(book.get());
    EXPECT_EQ(text.rfind("tavine records 2\n", 0), 0u);
    EXPECT_NE(text.find("key all %20 12 12\n"), std::string::npos) << text;
    EXPECT_NE(text.find("key 12 %25 2 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("unit all %82%B5%82%E1 12 24\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 7), "end 76\n"); // 1 best, 10 fights, 10 recent, 11 x (3 keys, 2 units)

    BookPtr again(recordBookCreate());
    ASSERT_EQ(recordBookParse(again.get(), text.data(), text.size()), 1);
    EXPECT_TRUE(sameTally(*recordBookKeys(again.get()), *all));
    ASSERT_EQ(recordBookRecentKeysCount(again.get()), RECORD_RECENT);
    for (int32_t i = 0; i < RECORD_RECENT; ++i) {
        int32_t a = 0;
        int32_t b = 0;
        EXPECT_TRUE(sameTally(*recordBookRecentKeys(again.get(), i, &a), *recordBookRecentKeys(book.get(), i, &b)));
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(textOf(again.get()), text);
    EXPECT_STREQ(recordBookLatestOpponent(again.get()), "ch1");
}

TEST(RecordKeysTest, AFileCutAtAnyLineEndIsDamaged) {
    BookPtr book(recordBookCreate());
    addFights(book.get(), 3);
    const std::string text = textOf(book.get());
    BookPtr again(recordBookCreate());
    int32_t cuts = 0;
    for (size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '\n') {
            continue;
        }
        ++cuts;
        const std::string cut = text.substr(0, at + 1);
        EXPECT_EQ(recordBookParse(again.get(), cut.data(), cut.size()), 0) << cut;
        EXPECT_EQ(recordBookCount(again.get()), 0);
    }
    EXPECT_GT(cuts, 20);
    // Inside the end line too: "end 4" of "end 42" is not the count.
    const std::string inside = text.substr(0, text.size() - 2);
    EXPECT_EQ(recordBookParse(again.get(), inside.data(), inside.size()), 0);
    // Without its last line end it is whole.
    const std::string whole = text.substr(0, text.size() - 1);
    EXPECT_EQ(recordBookParse(again.get(), whole.data(), whole.size()), 1);
}

TEST(RecordKeysTest, TheFirstVersionIsReadAndWrittenAnewInTheSecond) {
    const std::string old = "tavine records 1\n"
                            "best ch1 story 1 0 250 97.5\n"
                            "fight ch1 story 1 won 250 97.5 3 40 12\n";
    BookPtr book(recordBookCreate());
    ASSERT_EQ(recordBookParse(book.get(), old.data(), old.size()), 1);
    EXPECT_EQ(recordBookCount(book.get()), 1);
    EXPECT_EQ(recordBookRecentKeysCount(book.get()), 0);
    EXPECT_EQ(recordBookKeys(book.get())->unitCount, 0);
    const std::string text = textOf(book.get());
    EXPECT_EQ(text.rfind("tavine records 2\n", 0), 0u);
    EXPECT_NE(text.find("fight ch1 story 1 won 250 97.5 3 40 12\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), "end 2\n");
    // The first version knows no key lines.
    const std::string mixed = old + "recent 1\n";
    EXPECT_EQ(recordBookParse(book.get(), mixed.data(), mixed.size()), 0);
}

TEST(RecordKeysTest, DamagedLinesOfTheSecondVersionAreRefusedWhole) {
    const std::string head = "tavine records 2\nbest ch1 story 1 0 250 97.5\nfight ch1 story 1 won 250 97.5 3 40 12\n";
    const struct {
        const char* lines;
        int32_t items; // the end line's count
    } cases[] = {
        {"recent 1\nkey 1 a 1 0\n", 3},            // the count is wrong (4 items)
        {"key 1 a 1 0\n", 3},                      // a fight's counts without its recent line
        {"recent 1\nkey 2 a 1 0\n", 4},            // of a fight that is not among the last
        {"key all a 1 0\nkey all a 2 0\n", 4},     // the same key twice
        {"key all ab 1 0\n", 3},                   // a key is one character
        {"key all %0A 1 0\n", 3},                  // a control character is no key
        {"key all a 1\n", 3},
        {"key all a 1 x\n", 3},
        {"unit all %82%A0 1 0\nunit all %82%A0 1 0\n", 4},
        {"unit all 0123456789 1 0\n", 3},          // longer than a unit
        {"recent 2\nrecent 1\n", 4},               // out of order
        {"recent 0\n", 3},
        {"recent 1\nrecent 2\nrecent 3\nrecent 4\nrecent 5\nrecent 6\nrecent 7\nrecent 8\nrecent 9\nrecent 10\n"
         "recent 11\n",
         13},                                      // more than the last ten
        {"bogus 1\n", 3},
        {"recent 2\n", 3},                         // a fight the book has not numbered yet
    };
    BookPtr book(recordBookCreate());
    for (const auto& c : cases) {
        const std::string text = head + c.lines + "end " + std::to_string(c.items) + "\n";
        EXPECT_EQ(recordBookParse(book.get(), text.data(), text.size()), 0) << text;
        EXPECT_EQ(recordBookCount(book.get()), 0);
    }
    // Something after the end line other than comments and blank lines.
    const std::string after = head + "end 2\nbest ch2 story 1 0 250 97.5\n";
    EXPECT_EQ(recordBookParse(book.get(), after.data(), after.size()), 0);
    const std::string good = head + "recent 1\nkey 1 a 1 0\nunit all %82%A0 1 0\nend 5\n\n# kept by hand\n";
    EXPECT_EQ(recordBookParse(book.get(), good.data(), good.size()), 1);
}

TEST(RecordKeysTest, TheFileStaysBoundedHoweverManyFights) {
    BookPtr book(recordBookCreate());
    KeyTally full;
    keyTallyClear(&full);
    for (int32_t k = 32; k <= 126; ++k) {
        keyTallyAddKey(&full, k, 99999, 99999);
    }
    for (int32_t i = 0; i < KEY_TALLY_UNITS; ++i) {
        char unit[4] = {static_cast<char>(0x82), static_cast<char>(0x40 + i % 180), static_cast<char>('a' + i / 180),
                        '\0'};
        keyTallyAddUnit(&full, unit, 99999, 99999);
    }
    size_t size = 0;
    for (int32_t i = 1; i <= 30; ++i) {
        const FightRecord f = fight();
        ASSERT_GE(recordBookAdd(book.get(), "ch1", RECORD_MODE_STORY, &f), 0);
        recordBookAddKeys(book.get(), i, &full);
        recordBookText(book.get(), &size);
    }
    const size_t after30 = size;
    const FightRecord f = fight();
    ASSERT_GE(recordBookAdd(book.get(), "ch1", RECORD_MODE_STORY, &f), 0);
    recordBookAddKeys(book.get(), 31, &full);
    recordBookText(book.get(), &size);
    EXPECT_LE(size, after30 + 8); // only the counts' digits may grow
    EXPECT_LT(size, 600u * 1024u);
    const std::string text = textOf(book.get());
    BookPtr again(recordBookCreate());
    EXPECT_EQ(recordBookParse(again.get(), text.data(), text.size()), 1);
}

class RecordKeysFileTest : public ::testing::Test {
protected:
    void SetUp() override { headlessReset(); }
    void TearDown() override { headlessReset(); }
    TempDir dir;
};

TEST_F(RecordKeysFileTest, AFightIsRecordedWithItsCounts) {
    BattleFigures figures{};
    figures.keysAccepted = 10;
    keyTallyClear(&figures.keys);
    keyTallyAddKey(&figures.keys, 's', 3, 1);
    keyTallyAddUnit(&figures.keys, KANA_SHI, 3, 1);
    recordFight("ch2", RECORD_MODE_STORY, &figures, 1);
    recordFight("ch2", RECORD_MODE_TRAINING, &figures, 0);
    BookPtr book(recordBookCreate());
    ASSERT_EQ(loadRecords(book.get(), nullptr, 0), RECORDS_LOADED);
    const KeyTally* all = recordBookKeys(book.get());
    EXPECT_EQ(all->keys['s'].typed, 6);
    EXPECT_EQ(all->keys['s'].missed, 2);
    EXPECT_EQ(keyTallyFindUnit(all, KANA_SHI)->missed, 2);
    EXPECT_EQ(recordBookRecentKeysCount(book.get()), 2);
    // An old file is carried on: its fights stay, the new fight's counts join.
    std::ofstream("records.txt", std::ios::binary) << "tavine records 1\nbest ch1 story 1 0 250 97.5\n"
                                                      "fight ch1 story 1 won 250 97.5 3 40 12\n";
    recordFight("ch2", RECORD_MODE_STORY, &figures, 1);
    ASSERT_EQ(loadRecords(book.get(), nullptr, 0), RECORDS_LOADED);
    EXPECT_EQ(recordBookCount(book.get()), 2);
    EXPECT_EQ(recordBookKeys(book.get())->keys['s'].typed, 3);
    int32_t number = 0;
    ASSERT_NE(recordBookRecentKeys(book.get(), 0, &number), nullptr);
    EXPECT_EQ(number, 2);
}

} // namespace
