// Word lists: strings stored back to back by offset, with the text block and
// the offset table growing by doubling.

#include "typing/word_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks word lists through their functions and their size fields, so the exact growth steps are
// fixed along with the strings read back. ListPtr owns the list in these tests and destroys it
// through this deleter, also when an ASSERT leaves a test early. Strings are read by index and
// stored by offset, which lets the text block move while later adds enlarge it.
struct ListDeleter {
    void operator()(WordList* list) const { wordListDestroy(list); }
};
using ListPtr = std::unique_ptr<WordList, ListDeleter>;

TEST(WordList, ANewListIsEmpty) {
    ListPtr list(wordListCreate());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(wordListCount(list.get()), 0);
    EXPECT_EQ(wordListGet(list.get(), 0), nullptr);
    EXPECT_EQ(wordListGet(list.get(), -1), nullptr);
    EXPECT_EQ(list->used, 0);
    EXPECT_EQ(list->textCapacity, 32);
    EXPECT_EQ(list->tableCapacity, 2);
}

// The text block doubles until at least one byte stays free after the terminating zero, while the
// table may be filled completely. So 31 characters plus the zero need 32 bytes and take 64, and
// 100 characters go from 32 over 64 to 128, but two strings still fit a table of 2.
TEST(WordList, Growth) {
    struct Case {
        std::vector<size_t> lengths; // strings added to a new list
        int32_t used;
        int32_t textCapacity;
        int32_t tableCapacity;
    };
    const Case cases[] = {
        {{30}, 31, 32, 2},          // fits with one byte to spare
        {{31}, 32, 64, 2},          // would fill the block exactly: it grows
        {{100}, 101, 128, 2},       // doubles twice in one add
        {{63}, 64, 128, 2},
        {{0, 0}, 2, 32, 2},
        {{0, 0, 0}, 3, 32, 4},      // the table doubles at the third add
        {{10, 10, 10}, 33, 64, 4},
        {{0, 0, 0, 0, 0}, 5, 32, 8},
        {{15, 15}, 32, 64, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lengths));
        ListPtr list(wordListCreate());
        ASSERT_NE(list, nullptr);
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const std::string text(c.lengths[i], static_cast<char>('a' + i));
            ASSERT_NE(wordListAdd(list.get(), text.c_str()), 0);
        }
        EXPECT_EQ(list->used, c.used);
        EXPECT_EQ(list->textCapacity, c.textCapacity);
        EXPECT_EQ(list->tableCapacity, c.tableCapacity);
        EXPECT_EQ(wordListCount(list.get()), static_cast<int32_t>(c.lengths.size()));
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(std::string(wordListGet(list.get(), static_cast<int32_t>(i))),
                      std::string(c.lengths[i], static_cast<char>('a' + i)));
        }
    }
}

TEST(WordList, EmptyTextIsAStringNotNone) {
    ListPtr list(wordListCreate());
    ASSERT_NE(wordListAdd(list.get(), ""), 0);
    const char* text = wordListGet(list.get(), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(wordListGet(list.get(), 1), nullptr);
}

TEST(WordList, StringsSurviveTheBlockMoving) {
    ListPtr list(wordListCreate());
    std::vector<std::string> words;
    for (int i = 0; i < 1000; ++i) {
        words.push_back("\x82\xA9word" + std::to_string(i * 7919));
        ASSERT_NE(wordListAdd(list.get(), words.back().c_str()), 0);
        if (i == 0) {
            // The pointer is used at once and not kept, since a later add can move the block it
            // points into.
            EXPECT_EQ(std::string(wordListGet(list.get(), 0)), words[0]);
        }
    }
    EXPECT_EQ(wordListCount(list.get()), 1000);
    // Nine doublings from 2 give 1024, the first size that holds 1000 strings.
    EXPECT_EQ(list->tableCapacity, 1024);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(std::string(wordListGet(list.get(), i)), words[i]) << i;
    }
    EXPECT_EQ(wordListGet(list.get(), 1000), nullptr);
}

TEST(WordList, NullArgumentsAreRefused) {
    ListPtr list(wordListCreate());
    EXPECT_EQ(wordListAdd(list.get(), nullptr), 0);
    EXPECT_EQ(wordListAdd(nullptr, "a"), 0);
    // The refused null text leaves no empty string behind, so the count is still 0.
    EXPECT_EQ(wordListCount(list.get()), 0);
    EXPECT_EQ(wordListGet(nullptr, 0), nullptr);
    EXPECT_EQ(wordListCount(nullptr), 0);
    wordListDestroy(nullptr);
}

} // namespace
