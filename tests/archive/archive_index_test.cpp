// The tar walk of the archive index: entries, sizes, lookups, and garbled
// headers that must neither hang the walk nor read outside a header.

#include "archive/archive_index.h"

#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ArchiveIndexTest : ::testing::Test {
    TempDir dir;
    ArchiveIndex* index = nullptr;

    ArchiveIndex* open(const std::string& bytes) {
        EXPECT_TRUE(writeBytesToFile("ar", bytes));
        index = archiveOpen("ar");
        return index;
    }
    void TearDown() override { archiveClose(index); }
};

TEST_F(ArchiveIndexTest, RealRecordGivesZeroBlockEntries) {
    ArchiveIndex* ar = open(tarBuild({{"member", std::string(100, 'x')}}));
    ASSERT_NE(ar, nullptr);
    ASSERT_EQ(ar->count, 19);
    EXPECT_EQ(ar->entries[0].dataOffset, 512);
    EXPECT_EQ(ar->entries[0].size, 100);
    for (int32_t i = 1; i < 19; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ar->entries[i].header[0], '\0');
        EXPECT_EQ(ar->entries[i].size, 0);
        EXPECT_EQ(ar->entries[i].dataOffset, 1024 + 512 * (i - 1) + 512);
    }
    EXPECT_GE(ar->capacity, ar->count);
    EXPECT_EQ(archiveFind(ar, ""), 1);
    EXPECT_EQ(archiveFind(ar, "member"), 0);
}

struct SizeCase {
    std::string field;
    int32_t size;
};

TEST_F(ArchiveIndexTest, SizeFieldDigits) {
    const std::vector<SizeCase> cases = {
        {"        144", 100},
        {"00000001000", 512},
        {"00000000019", 17},
        {"00000000000", 0},
        {std::string(11, '\0'), 0},
        {"0000000144 ", 800},          // the trailing space is a digit 0
        {"+0000000144", 100},
        {"99999999999", static_cast<int32_t>(static_cast<uint32_t>(9ull * 1227133513ull))},
        {"7777777777\0", static_cast<int32_t>(07777777777u * 8u)},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.field);
        archiveClose(index);
        std::string tar = tarBuild({{"m", std::string(600, 'y'), c.field}}, {0, 0});
        ArchiveIndex* ar = open(tar);
        ASSERT_NE(ar, nullptr);
        ASSERT_GE(ar->count, 1);
        EXPECT_EQ(ar->entries[0].size, c.size);
        EXPECT_EQ(archiveMemberSize(ar, "m"), c.size);
    }
}

TEST_F(ArchiveIndexTest, DuplicatesGiveTheFirst) {
    ArchiveIndex* ar = open(tarBuild({{"a", "one"}, {"b", "two!"}, {"a", "second"}}));
    ASSERT_NE(ar, nullptr);
    EXPECT_EQ(archiveFind(ar, "a"), 0);
    EXPECT_EQ(archiveFind(ar, "b"), 1);
    EXPECT_EQ(archiveMemberSize(ar, "a"), 3);
    std::FILE* f = archiveSeekMember(ar, "a");
    ASSERT_NE(f, nullptr);
    char buffer[3];
    ASSERT_EQ(std::fread(buffer, 1, 3, f), 3u);
    EXPECT_EQ(std::string(buffer, 3), "one");
}

TEST_F(ArchiveIndexTest, SizeZeroMemberDataIsTheNextHeader) {
    ArchiveIndex* ar = open(tarBuild({{"empty", ""}, {"next", "abc"}}));
    ASSERT_NE(ar, nullptr);
    ASSERT_GE(ar->count, 2);
    EXPECT_EQ(ar->entries[0].size, 0);
    EXPECT_EQ(ar->entries[0].dataOffset, 512);
    EXPECT_EQ(ar->entries[1].dataOffset, 1024);
    EXPECT_EQ(ar->entries[0].dataOffset + 512, ar->entries[1].dataOffset);
    EXPECT_STREQ(ar->entries[1].header, "next");
}

TEST_F(ArchiveIndexTest, BlockSizesRoundUp) {
    // 512 bytes take one data block, 513 take two.
    ArchiveIndex* ar = open(tarBuild({{"a", std::string(512, 'a')}, {"b", std::string(513, 'b')}, {"c", "c"}}));
    ASSERT_NE(ar, nullptr);
    EXPECT_EQ(ar->entries[archiveFind(ar, "b")].dataOffset, 512 + 1024);
    EXPECT_EQ(ar->entries[archiveFind(ar, "c")].dataOffset, 1024 + 1536 + 512);
}

TEST_F(ArchiveIndexTest, MissingNames) {
    ArchiveIndex* ar = open(tarBuild({{"a", "x"}}, {0, 0}));
    ASSERT_NE(ar, nullptr);
    EXPECT_EQ(archiveFind(ar, "b"), -1);
    EXPECT_EQ(archiveFind(ar, "A"), -1);
    EXPECT_EQ(archiveFind(ar, "a "), -1);
    EXPECT_EQ(archiveFind(ar, ""), -1); // no zero block in this one
    EXPECT_EQ(archiveMemberSize(ar, "b"), -1);
    const long before = std::ftell(ar->file);
    EXPECT_EQ(archiveSeekMember(ar, "b"), nullptr);
    EXPECT_EQ(std::ftell(ar->file), before);
    EXPECT_EQ(archiveFind(nullptr, "a"), -1);
}

TEST_F(ArchiveIndexTest, ShortFiles) {
    ArchiveIndex* ar = open(std::string(511, '\0'));
    ASSERT_NE(ar, nullptr);
    EXPECT_EQ(ar->count, 0);
    EXPECT_EQ(archiveFind(ar, ""), -1);
    archiveClose(index);
    // A tail shorter than a block is ignored.
    ar = open(tarBuild({{"a", "x"}}, {0, 0}) + std::string(300, 'z'));
    ASSERT_NE(ar, nullptr);
    EXPECT_EQ(ar->count, 1);
}

TEST_F(ArchiveIndexTest, MissingFileIsNull) {
    EXPECT_EQ(archiveOpen("no such archive"), nullptr);
}

TEST_F(ArchiveIndexTest, SizePastTheEndEndsTheWalk) {
    std::string tar = tarBuild({{"big", "abc", "00000100000"}}, {0, 0}) + tarBuild({{"after", "x"}}, {0, 0});
    ArchiveIndex* ar = open(tar);
    ASSERT_NE(ar, nullptr);
    EXPECT_EQ(ar->count, 1);
    EXPECT_EQ(archiveMemberSize(ar, "big"), 32768);
    EXPECT_EQ(archiveFind(ar, "after"), -1);
}

TEST_F(ArchiveIndexTest, SizesThatWouldNotMoveForwardEndTheWalk) {
    // Sums that wrap to negative values would send the walk backwards or
    // keep it on the same block for ever.
    for (const std::string field : {"37777777000", "37777776000", "20000000000", "30000000000"}) {
        SCOPED_TRACE(field);
        archiveClose(index);
        ArchiveIndex* ar = open(tarBuild({{"a", "x"}, {"b", "y", field}, {"c", "z"}}));
        ASSERT_NE(ar, nullptr);
        EXPECT_EQ(archiveFind(ar, "a"), 0);
        EXPECT_EQ(archiveFind(ar, "b"), 1);
        EXPECT_LT(ar->entries[1].size, 0);
        EXPECT_EQ(ar->count, 2);
    }
}

TEST_F(ArchiveIndexTest, HeaderWithoutNulIsComparedWithinItself) {
    // A block of 512 non-NUL bytes: its name is all 512 bytes and nothing
    // past the block is ever read as part of it.
    std::string block(512, 'n');
    std::memcpy(&block[124], "00000000000", 11);
    ArchiveIndex* ar = open(block + tarBuild({{"after", "x"}}, {0, 0}));
    ASSERT_NE(ar, nullptr);
    ASSERT_EQ(ar->count, 2);
    std::string name(block);
    EXPECT_EQ(archiveFind(ar, name.c_str()), 0);
    EXPECT_EQ(archiveFind(ar, std::string(100, 'n').c_str()), -1);
    EXPECT_EQ(archiveFind(ar, "after"), 1);
}

TEST_F(ArchiveIndexTest, FullHundredByteNameRunsIntoTheModeField) {
    // Standard tar leaves no NUL after a name of exactly 100 bytes; the name
    // is the header's text, which goes on into the mode field.
    const std::string name(100, 'q');
    ArchiveIndex* ar = open(tarBuild({{name, "x"}}, {0, 0}));
    ASSERT_NE(ar, nullptr);
    EXPECT_EQ(archiveFind(ar, name.c_str()), -1);
    EXPECT_EQ(archiveFind(ar, (name + "0000644").c_str()), 0);
}

} // namespace
