// The input latch: which keys and characters give which code, folding of
// capitals, and that only the latest unread code is kept.

#include "shell/input.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

// Feeds keys and characters to the process-wide input latch and reads the codes back. latchKey()
// and latchCharacter() write to the same single slot, and takeInputCode() returns its code and
// empties it. The set-up takes once to discard what an earlier test may have left.
struct InputTest : ::testing::Test {
    void SetUp() override { takeInputCode(); }
};

TEST_F(InputTest, KeysThatLatch) {
    struct Case {
        int32_t key;
        int32_t code;
    } cases[] = {
        {PLATFORM_KEY_RETURN, INPUT_ENTER}, {PLATFORM_KEY_ESCAPE, INPUT_ESCAPE}, {PLATFORM_KEY_SPACE, INPUT_SPACE},
        {PLATFORM_KEY_UP, INPUT_UP},         {PLATFORM_KEY_DOWN, INPUT_DOWN},     {PLATFORM_KEY_LEFT, INPUT_NONE},
        {PLATFORM_KEY_RIGHT, INPUT_NONE},    {PLATFORM_KEY_ALT, INPUT_NONE},      {PLATFORM_KEY_F10, INPUT_NONE},
        {PLATFORM_KEY_OTHER, INPUT_NONE},    {PLATFORM_KEY_LETTER_A, INPUT_NONE}, {PLATFORM_KEY_LETTER_A + 25, INPUT_NONE},
        {-1, INPUT_NONE},
    };
    for (const Case& c : cases) {
        latchKey(c.key);
        EXPECT_EQ(takeInputCode(), c.code) << c.key;
        // The second read proves that taking a code empties the latch.
        EXPECT_EQ(takeInputCode(), INPUT_NONE);
    }
}

TEST_F(InputTest, CharactersThatLatch) {
    // Codes 33 to 126 pass, with capitals folded, so 'A' (65) gives 97 while its neighbours '@'
    // and '[' stay as they are. The large values catch a cut to one byte: 'a' + 256 would turn
    // into 'a', and 0xFF21 into '!'.
    struct Case {
        int32_t ch;
        int32_t code;
    } cases[] = {
        {'a', 'a'},  {'z', 'z'},   {'A', 'a'},   {'Z', 'z'},   {'!', '!'},       {'0', '0'},       {'9', '9'},
        {'@', '@'},  {'[', '['},   {'`', '`'},   {'~', '~'},   {'-', '-'},       {' ', INPUT_NONE}, {'\r', INPUT_NONE},
        {27, INPUT_NONE}, {0, INPUT_NONE}, {127, INPUT_NONE}, {128, INPUT_NONE}, {0x3042, INPUT_NONE}, // あ
        {0xFF21, INPUT_NONE}, {-65, INPUT_NONE}, {'a' + 256, INPUT_NONE},
    };
    for (const Case& c : cases) {
        latchCharacter(c.ch);
        EXPECT_EQ(takeInputCode(), c.code) << c.ch;
    }
}

TEST_F(InputTest, OnlyTheLatestCodeIsKept) {
    latchKey(PLATFORM_KEY_UP);
    latchCharacter('q');
    EXPECT_EQ(takeInputCode(), 'q');
    latchCharacter('q');
    latchKey(PLATFORM_KEY_DOWN);
    latchCharacter(0x3042); // leaves the latch as it was
    // A key without a code does not clear the latch either, so the earlier down is still there.
    latchKey(PLATFORM_KEY_LEFT);
    EXPECT_EQ(takeInputCode(), INPUT_DOWN);
    EXPECT_EQ(takeInputCode(), INPUT_NONE);
}

} // namespace
