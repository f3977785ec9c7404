// The presents' row comparison (platform/common/row_compare.h): a row is
// found unchanged exactly when every byte is the same, whatever its length
// and wherever the one different byte lies (in the 64-byte blocks, in the
// 8-byte words after them, or in the last few bytes), and at any alignment.
#include "platform/common/row_compare.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RowCompareTest, OneDifferentByteAnywhereIsFound) {
    // Lengths around every step of the comparison, and a picture row (640 x 3).
    const size_t lengths[] = {0, 1, 7, 8, 9, 63, 64, 65, 71, 72, 127, 128, 129, 1920, 1923};
    for (size_t offset : {0u, 1u, 3u}) {
        for (size_t length : lengths) {
            std::vector<uint8_t> a(length + offset);
            for (size_t i = 0; i < a.size(); ++i) {
                a[i] = static_cast<uint8_t>(i * 37 + 11);
            }
            std::vector<uint8_t> b = a;
            EXPECT_TRUE(rowsEqual(a.data() + offset, b.data() + offset, length)) << length << " at " << offset;
            for (size_t at = 0; at < length; ++at) {
                for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80)}) {
                    b[offset + at] ^= flip;
                    EXPECT_FALSE(rowsEqual(a.data() + offset, b.data() + offset, length))
                        << "byte " << at << " of " << length << " at offset " << offset;
                    b[offset + at] ^= flip;
                }
            }
        }
    }
}

TEST(RowCompareTest, BytesPastTheLengthAreNotLookedAt) {
    std::vector<uint8_t> a(100, 5);
    std::vector<uint8_t> b(100, 5);
    b[70] = 6;
    EXPECT_TRUE(rowsEqual(a.data(), b.data(), 70));
    EXPECT_FALSE(rowsEqual(a.data(), b.data(), 71));
}
