// The start-up check of an archive: whole archives pass (members with every
// header field, empty and large members); each kind of damage is named with
// the member it is in: a trailer missing or wrong, bytes after a member,
// broken deflate data, a header the streams cannot read, a tar header whose
// checksum does not hold, an archive cut short or holding nothing.

#include "archive/archive_check.h"

#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() % 7); // compresses, but not to nothing
    }
    return bytes;
}

// A member whose gzip bytes are changed by `edit` after they are made.
template <typename Edit>
std::string edited(const std::string& bytes, Edit edit, const GzipOptions& options = {}) {
    std::string member = gzipMember(bytes, options);
    edit(member);
    return member;
}

struct Case {
    const char* name;
    std::vector<TarMember> members;
    TarOptions options;
    int whole;
    const char* member;
    const char* what;
};

std::vector<Case> cases() {
    GzipOptions everything;
    everything.fileName = "logo.bmp";
    everything.comment = "drawn";
    everything.extraLength = 12;
    everything.headerCrc = true;
    GzipOptions noTrailer;
    noTrailer.trailer = false;
    GzipOptions longHeader;
    longHeader.extraLength = 2000;
    GzipOptions reserved;
    reserved.moreFlags = 0x20;
    const std::string big = noise(300000, 1);
    const std::string good = gzipMember(std::string("a,b\n"));
    TarOptions noEnd;
    noEnd.zeroBlocks = 0;
    noEnd.recordSize = 0;
    return {
        {"whole", {{"char", good}, {"empty", gzipMember(std::string())}, {"big.bgz", gzipMember(big)},
                   {"full.bgz", gzipMember(std::string("bmp"), everything)}}, {}, 1, "", nullptr},
        {"no_trailer", {{"char", good}, {"s0a", gzipMember(big, noTrailer)}}, {}, 0, "s0a",
         "is cut short (its checksum is missing)"},
        {"crc_wrong", {{"s0a", edited(big, [](std::string& m) { m[m.size() - 8] ^= 1; })}}, {}, 0, "s0a",
         "is damaged (its contents do not match their checksum)"},
        {"length_wrong", {{"s0a", edited(big, [](std::string& m) { m[m.size() - 1] ^= 1; })}}, {}, 0, "s0a",
         "is damaged (its length does not match)"},
        {"bytes_after", {{"s0a", gzipMember(big) + "xyz"}}, {}, 0, "s0a",
         "is damaged (it does not end where the archive says)"},
        {"deflate_broken", {{"s0a", edited(big, [](std::string& m) { m[10] = static_cast<char>(0xFF); })}}, {}, 0,
         "s0a", "is damaged (its compressed data is broken)"},
        {"cut_inside_deflate", {{"s0a", gzipMember(big).substr(0, 2000)}}, {}, 0, "s0a", "is cut short"},
        {"header_past_first_chunk", {{"s0a", gzipMember(std::string("x"), longHeader)}}, {}, 0, "s0a",
         "is not a compressed member the game can read"},
        {"reserved_flag", {{"s0a", gzipMember(std::string("x"), reserved)}}, {}, 0, "s0a",
         "is not a compressed member the game can read"},
        {"header_crc_wrong", {{"s0a", edited(std::string("bmp"), [](std::string& m) { m[4] ^= 1; }, everything)}}, {},
         0, "s0a", "has a damaged header (its checksum does not match)"},
        {"no_end_blocks", {{"char", good}}, noEnd, 0, "", "is cut short (its end is missing)"},
        {"no_members", {}, {}, 0, "", "holds no members"},
    };
}

TEST(ArchiveCheckTest, EachDamageIsNamedWithItsMember) {
    for (const Case& c : cases()) {
        TempDir dir;
        ASSERT_TRUE(tarWriteFile("ga", c.members, c.options)) << c.name;
        ArchiveDamage damage;
        EXPECT_EQ(archiveCheck("ga", &damage), c.whole) << c.name;
        EXPECT_STREQ(damage.member, c.member) << c.name;
        if (c.what == nullptr) {
            EXPECT_EQ(damage.what, nullptr) << c.name;
        } else {
            EXPECT_STREQ(damage.what, c.what) << c.name;
        }
    }
}

TEST(ArchiveCheckTest, ATarHeaderThatLiesIsCaughtByItsChecksum) {
    TempDir dir;
    std::string tar = tarBuild({{"char", gzipMember(std::string("a\n"))}, {"s0a", gzipMember(std::string("b\n"))}});
    tar[512 + 512 + 124 + 10] ^= 1; // the second member's size, one bit off
    ASSERT_TRUE(writeBytesToFile("ga", tar));
    ArchiveDamage damage;
    EXPECT_EQ(archiveCheck("ga", &damage), 0);
    EXPECT_STREQ(damage.member, "s0a");
    EXPECT_STREQ(damage.what, "has a damaged header in the archive");
}

TEST(ArchiveCheckTest, NoArchiveAtAll) {
    TempDir dir;
    ArchiveDamage damage;
    EXPECT_EQ(archiveCheck("ga", &damage), 0);
    EXPECT_STREQ(damage.what, "cannot be read");
    ASSERT_TRUE(writeBytesToFile("ga", noise(4096, 2)));
    EXPECT_EQ(archiveCheck("ga", &damage), 0);
    EXPECT_STREQ(damage.member, "");
    EXPECT_STREQ(damage.what, "is no archive of the game");
}

} // namespace
