// Decompressed reading of gzip members: header flags, the window and chunk
// boundaries, failed opens, and members that end early.

#include "archive/member_stream.h"

#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Bytes that deflate about as well as the game's pictures: runs and gradients
// with a little noise.
std::string pictureLike(size_t n, uint32_t seed = 1) {
    // The generator is seeded on each call, so equal n and seed give equal bytes and a failure can
    // be repeated. Tests that need unlike data pass different seeds.
    std::mt19937 random(seed);
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        // A ramp value lasts three bytes and wraps after 64. About one byte in eight gets 0 to 3
        // added, and the second draw is made only for those bytes. The highest possible value is
        // 63 + 3 = 66, so no byte here has its top bit set.
        out[i] = static_cast<char>((i / 3 % 64) + (random() % 8 == 0 ? random() % 4 : 0));
    }
    return out;
}

// Rows of a smooth picture: deflates to a few hundred bytes.
std::string gradient(size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        // Each value fills six bytes and the pattern repeats after 6 * 96 = 576, so deflate can
        // code nearly everything as long matches.
        out[i] = static_cast<char>((i / 6) % 96);
    }
    return out;
}

// Random bytes give deflate nothing to shorten, so a member stays about as long as its data and
// needs many chunk reads. Byte values run over the whole range, including 0xFF.
std::string noise(size_t n, uint32_t seed = 2) {
    std::mt19937 random(seed);
    std::string out(n, '\0');
    for (char& c : out) {
        c = static_cast<char>(random());
    }
    return out;
}

// Every byte of the open member, read until the end test says so.
std::string readAll(MemberStream* stream) {
    // The end test has to be exact for this loop: when it gives 0, one more byte must be there. A
    // disagreement between the two calls is reported here and ends the loop, which could otherwise
    // spin forever.
    std::string out;
    while (!streamAtEnd(stream)) {
        const int c = streamReadByte(stream);
        if (c < 0) {
            ADD_FAILURE() << "a read gave -1 while the end test gave 0";
            break;
        }
        out += static_cast<char>(c);
    }
    // A read at the end must still give -1, so every caller of this helper also checks reading
    // past the end.
    EXPECT_EQ(streamReadByte(stream), -1);
    return out;
}

// What zlib itself makes of raw deflate data, stopping at the first error:
// the reference for members that end early.
std::string inflatePrefix(const std::string& deflated) {
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    // Negative window bits tell zlib to expect raw deflate data, with neither gzip header nor
    // trailer. Callers therefore cut off the header first, which is 10 bytes when no optional
    // fields are set.
    inflateInit2(&z, -15);
    std::string out;
    char buffer[4096];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof(buffer);
        const int result = inflate(&z, Z_NO_FLUSH);
        // Output is appended before the result is looked at, because the call that meets an error
        // or the end of the stream may have produced bytes just before it.
        out.append(buffer, sizeof(buffer) - z.avail_out);
        // A call that gives Z_OK but writes nothing has run out of input. Without the second
        // condition only the next call, with its Z_BUF_ERROR, would end the loop.
        if (result != Z_OK || z.avail_out == sizeof(buffer)) {
            break;
        }
    }
    inflateEnd(&z);
    return out;
}

// Holds one archive, "ar", and one stream on it. TearDown also runs after a failed ASSERT and
// accepts a stream that is still null, so tests need not clean up themselves. The directory is a
// member and so is destroyed after the stream has been closed.
struct MemberStreamTest : ::testing::Test {
    TempDir dir;
    MemberStream* stream = nullptr;

    // Overwrites the stream pointer without freeing the old stream, so a test that calls this
    // again must call streamDestroy first. The checks are EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    MemberStream* create(const std::vector<TarMember>& members) {
        EXPECT_TRUE(tarWriteFile("ar", members));
        stream = streamCreate("ar");
        EXPECT_NE(stream, nullptr);
        return stream;
    }
    void TearDown() override {
        streamCloseMember(stream);
        streamDestroy(stream);
    }
};

TEST_F(MemberStreamTest, RoundTripsWithEveryHeaderFlag) {
    struct Case {
        const char* what;
        GzipOptions options;
    };
    std::vector<Case> cases(8);
    cases[0].what = "plain";
    cases[1].what = "FTEXT";
    cases[1].options.text = true;
    cases[2].what = "FHCRC";
    cases[2].options.headerCrc = true;
    cases[3].what = "FEXTRA 0";
    cases[3].options.extraLength = 0;
    cases[4].what = "FEXTRA 300";
    cases[4].options.extraLength = 300;
    cases[5].what = "FNAME";
    cases[5].options.fileName = "logo.bmp";
    cases[6].what = "FCOMMENT";
    cases[6].options.comment = "made by hand";
    cases[7].what = "all";
    cases[7].options.text = true;
    cases[7].options.headerCrc = true;
    cases[7].options.extraLength = 17;
    cases[7].options.fileName = "name";
    cases[7].options.comment = "";
    // Besides the empty and the one-byte member, the sizes lie just below, at and just above the
    // 4096-byte window, and 100000 needs many refills.
    const std::vector<size_t> sizes = {0, 1, 4095, 4096, 4097, 100000};
    for (const Case& c : cases) {
        for (size_t size : sizes) {
            SCOPED_TRACE(std::string(c.what) + " size " + std::to_string(size));
            const std::string data = pictureLike(size);
            // Null on the first pass, which streamDestroy accepts. Later it frees the previous
            // pass's stream before create replaces the pointer.
            streamDestroy(stream);
            create({{"m", gzipMember(data, c.options)}});
            ASSERT_EQ(streamOpenMember(stream, "m"), 1);
            // The parsed length must equal the header really written. A header misjudged by one
            // byte would start inflate at the wrong place.
            EXPECT_EQ(stream->headerLength, static_cast<int32_t>(gzipHeader(c.options).size()));
            EXPECT_EQ(readAll(stream), data);
            streamCloseMember(stream);
        }
    }
}

TEST_F(MemberStreamTest, HeaderLengths) {
    GzipOptions named;
    named.fileName = "hello.world"; // 11 characters
    GzipOptions extra;
    extra.extraLength = 200;
    create({{"named", gzipMember(std::string("abc"), named)}, {"extra", gzipMember(std::string("abc"), extra)}});
    ASSERT_EQ(streamOpenMember(stream, "named"), 1);
    // 10 fixed bytes, 11 for the name and 1 for its closing zero make 22.
    EXPECT_EQ(stream->headerLength, 22);
    EXPECT_EQ(readAll(stream), "abc");
    streamCloseMember(stream);
    ASSERT_EQ(streamOpenMember(stream, "extra"), 1);
    // 10 fixed bytes, 2 for the length of the extra field and 200 for its content make 212.
    EXPECT_EQ(stream->headerLength, 212);
    // The extra length is stored low byte first, so 200 is C8 00. The explicit count of 2 keeps
    // the zero byte, at which a plain C string would stop.
    EXPECT_EQ(gzipHeader(extra).substr(10, 2), std::string("\xC8\x00", 2));
    EXPECT_EQ(readAll(stream), "abc");
}

TEST_F(MemberStreamTest, BadHeadersFailTheOpen) {
    const std::string data = pictureLike(5000);
    std::vector<TarMember> members;
    // Options are taken by value and reset with o = {} between cases, so each of these members has
    // a single fault and its failure cannot come from an earlier setting.
    auto add = [&](const char* name, GzipOptions o) { members.emplace_back(name, gzipMember(data, o)); };
    GzipOptions o;
    o.magic1 = 0x8C;
    add("magic 1F 8C", o);
    o = {};
    o.magic0 = 0x1E;
    add("magic 1E 8B", o);
    o = {};
    o.method = 7;
    add("method 7", o);
    // These three bits are reserved in the gzip flag byte. They may announce fields of unknown
    // length, so a reader cannot tell where the deflate data would start.
    for (uint8_t bit : {0x20, 0x40, 0x80}) {
        o = {};
        o.moreFlags = bit;
        add(bit == 0x20 ? "flag 20" : bit == 0x40 ? "flag 40" : "flag 80", o);
    }
    o = {};
    o.fileName = std::string(1100, 'n'); // the name does not end in the first chunk
    add("long name", o);
    o = {};
    o.extraLength = 2000;
    add("long extra", o);
    // One byte short of the fixed 10-byte header.
    members.emplace_back("nine bytes", gzipMember(data).substr(0, 9));
    members.emplace_back("empty", std::string());
    GzipOptions named;
    named.fileName = "abc";
    // The full header is 10 + 3 + 1 = 14 bytes. Keeping 12 leaves "ab" and no closing zero.
    members.emplace_back("name without end", gzipMember(data, named).substr(0, 12));
    GzipOptions crc;
    crc.headerCrc = true;
    // The header CRC takes two bytes after the fixed ten, and only the first of them is kept.
    members.emplace_back("crc cut", gzipHeader(crc).substr(0, 11));
    members.emplace_back("header only", gzipHeader());
    // The low three bits of 0xFF mark a last block of the invalid type 3, so inflate fails before
    // it gives any byte. That fails the open, unlike an error that comes after good data.
    members.emplace_back("bad deflate", gzipHeader() + std::string("\xFF\xFF\xFF\xFF", 4));
    create(members);
    // One stream goes through all the bad members in turn, so each failed open must also leave it
    // fit for the next. After a failure it has to behave like a stream at its end.
    for (const TarMember& m : members) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(streamOpenMember(stream, m.name.c_str()), 0);
        EXPECT_EQ(stream->memberOpen, 0);
        EXPECT_EQ(streamAtEnd(stream), 1);
        EXPECT_EQ(streamReadByte(stream), -1);
        streamCloseMember(stream);
    }
}

TEST_F(MemberStreamTest, MissingMemberReadsAsEmpty) {
    create({{"a", gzipMember(std::string("xyz"))}});
    EXPECT_EQ(streamOpenMember(stream, "b"), 0);
    int reads = 0;
    // A caller that ignores the failed open and goes straight into its read loop must not enter
    // it. The cap of ten keeps a wrong end test from hanging the run.
    while (!streamAtEnd(stream)) {
        streamReadByte(stream);
        ++reads;
        if (reads > 10) break;
    }
    EXPECT_EQ(reads, 0);
    streamCloseMember(stream);
    streamCloseMember(stream); // closing twice does nothing
    ASSERT_EQ(streamOpenMember(stream, "a"), 1);
    EXPECT_EQ(readAll(stream), "xyz");
}

TEST_F(MemberStreamTest, IdleAndNullStreamsAreAtTheirEnd) {
    EXPECT_EQ(streamReadByte(nullptr), -1);
    EXPECT_EQ(streamAtEnd(nullptr), 1);
    EXPECT_EQ(streamOpenMember(nullptr, "a"), 0);
    streamCloseMember(nullptr);
    streamDestroy(nullptr);
    create({{"a", gzipMember(std::string("xyz"))}});
    // The stream exists but no member has been opened, which must read the same as a null stream.
    EXPECT_EQ(streamReadByte(stream), -1);
    EXPECT_EQ(streamAtEnd(stream), 1);
    EXPECT_EQ(streamCreate("no such archive"), nullptr);
}

TEST_F(MemberStreamTest, SmallMemberRefillsItsWindowFromTheSameChunk) {
    const std::string data = gradient(20000);
    const std::string member = gzipMember(data);
    // The member has to fit in one 1024-byte chunk while its data fills several windows. If it
    // grew past a chunk, the file position check below would no longer hold.
    ASSERT_GT(member.size(), 200u);
    ASSERT_LT(member.size(), 400u);
    create({{"m", member}});
    ASSERT_EQ(streamOpenMember(stream, "m"), 1);
    // Opening has already read the whole member from the file and inflated the first full window,
    // so nothing remains to be fetched.
    EXPECT_EQ(stream->remaining, 0);
    EXPECT_EQ(stream->windowEnd, 4096);
    const long filePosition = std::ftell(stream->file);
    std::string first;
    for (int i = 0; i < 4096; ++i) {
        first += static_cast<char>(streamReadByte(stream));
    }
    EXPECT_EQ(first, data.substr(0, 4096));
    // The window is used up but not yet refilled. The refill waits for the next read, which then
    // takes the first byte of the new window and leaves pos at 1.
    EXPECT_EQ(stream->pos, 4096);
    EXPECT_EQ(streamReadByte(stream), static_cast<unsigned char>(data[4096]));
    EXPECT_EQ(stream->pos, 1);
    // An unmoved file position shows that the second window came from compressed bytes already in
    // memory.
    EXPECT_EQ(std::ftell(stream->file), filePosition);
    // 4096 bytes went into first and one more was read on its own, so the rest starts at 4097.
    EXPECT_EQ(readAll(stream), data.substr(4097));
}

TEST_F(MemberStreamTest, ExactWindowOfBytes) {
    const std::string data = noise(4096);
    create({{"m", gzipMember(data)}});
    ASSERT_EQ(streamOpenMember(stream, "m"), 1);
    for (int i = 0; i < 4096; ++i) {
        // Reads give 0 to 255, while a plain char may be signed. Without the cast a data byte of
        // 0xFF would compare as -1, the end mark.
        ASSERT_EQ(streamReadByte(stream), static_cast<unsigned char>(data[i])) << i;
    }
    // The data ends exactly with the window, so the end must be known without a further read.
    // Otherwise a read loop would take one -1 for a byte.
    EXPECT_EQ(streamAtEnd(stream), 1);
    EXPECT_EQ(streamReadByte(stream), -1);
    EXPECT_EQ(streamAtEnd(stream), 1);
}

TEST_F(MemberStreamTest, EmptyMemberIsFinishedAtOnce) {
    create({{"m", gzipMember(std::string())}});
    // An empty but valid member opens with 1, while a missing or broken one gives 0. Both are at
    // their end from the start.
    ASSERT_EQ(streamOpenMember(stream, "m"), 1);
    EXPECT_EQ(stream->finished, 1);
    EXPECT_EQ(streamAtEnd(stream), 1);
    EXPECT_EQ(streamReadByte(stream), -1);
}

TEST_F(MemberStreamTest, ChunkBoundariesAroundTheLastChunk) {
    // Stored (level 0) noise makes members of predictable size on both sides
    // of one and two whole chunks, where the flush switches.
    std::vector<TarMember> members;
    std::vector<std::string> datas;
    // A single stored block adds 5 bytes, the plain header 10 and the trailer 8. So 1001 bytes of
    // noise make a member of 1024 and 2025 bytes make one of 2048, both inside these ranges.
    for (size_t n = 980; n < 1020; ++n) datas.push_back(noise(n, static_cast<uint32_t>(n)));
    for (size_t n = 2000; n < 2040; ++n) datas.push_back(noise(n, static_cast<uint32_t>(n)));
    GzipOptions stored;
    stored.level = 0;
    std::vector<size_t> memberSizes;
    for (size_t i = 0; i < datas.size(); ++i) {
        members.emplace_back("m" + std::to_string(i), gzipMember(datas[i], stored));
        memberSizes.push_back(members.back().bytes.size());
    }
    bool sawExact1024 = false, sawExact2048 = false;
    for (size_t s : memberSizes) {
        sawExact1024 |= s == 1024;
        sawExact2048 |= s == 2048;
    }
    // Guards the test itself: if the writer's overhead changed, the ranges might miss the exact
    // chunk sizes and the loop below would prove less than it seems to.
    EXPECT_TRUE(sawExact1024 && sawExact2048);
    create(members);
    for (size_t i = 0; i < datas.size(); ++i) {
        SCOPED_TRACE(memberSizes[i]);
        ASSERT_EQ(streamOpenMember(stream, members[i].name.c_str()), 1);
        EXPECT_EQ(readAll(stream), datas[i]);
        streamCloseMember(stream);
    }
}

TEST_F(MemberStreamTest, ReopeningReadsAgainFromTheStart) {
    const std::string a = pictureLike(30000, 5);
    const std::string b = noise(9000, 6);
    create({{"a", gzipMember(a)}, {"b", gzipMember(b)}});
    ASSERT_EQ(streamOpenMember(stream, "a"), 1);
    // 5000 reads go past the first 4096-byte window, so the member is left in the middle of its
    // second one. None of those bytes may turn up in "b".
    for (int i = 0; i < 5000; ++i) streamReadByte(stream);
    streamCloseMember(stream);
    EXPECT_EQ(streamReadByte(stream), -1);
    ASSERT_EQ(streamOpenMember(stream, "b"), 1);
    EXPECT_EQ(readAll(stream), b);
    streamCloseMember(stream);
    ASSERT_EQ(streamOpenMember(stream, "a"), 1);
    EXPECT_EQ(readAll(stream), a);
    streamCloseMember(stream);
    // Opening without closing first still reads the new member whole.
    ASSERT_EQ(streamOpenMember(stream, "b"), 1);
    streamReadByte(stream);
    ASSERT_EQ(streamOpenMember(stream, "a"), 1);
    EXPECT_EQ(readAll(stream), a);
}

TEST_F(MemberStreamTest, CorruptDataCutsTheMemberOffAfterItsGoodBytes) {
    // A stored block of 5000 bytes, then a block of the invalid type 3.
    const std::string good = noise(5000, 7);
    std::string deflated;
    // A stored block starts with a byte whose low three bits are zero: not the last block, type 0.
    // The length follows low byte first, then its complement. 5000 is 0x1388, which gives 88 13
    // and then 77 EC.
    deflated += '\0';
    deflated += static_cast<char>(5000 & 0xFF);
    deflated += static_cast<char>(5000 >> 8);
    deflated += static_cast<char>(~5000 & 0xFF);
    deflated += static_cast<char>((~5000 >> 8) & 0xFF);
    deflated += good;
    // 0x07 has the last-block bit set and type 3. The filler after it makes sure that inflate
    // stops because of the bad type and not because the input ends.
    deflated += '\x07';
    deflated += std::string(3000, 'j');
    create({{"m", gzipHeader() + deflated}});
    ASSERT_EQ(streamOpenMember(stream, "m"), 1);
    // The first window takes 4096 good bytes. The refill then yields the other 904 and meets the
    // error, and those 904 must still be delivered.
    EXPECT_EQ(readAll(stream), good);
    EXPECT_EQ(streamAtEnd(stream), 1);
}

TEST_F(MemberStreamTest, TruncatedMembersDeliverWhatTheyHold) {
    const std::string data = noise(60000, 8) + pictureLike(60000, 9);
    const std::string whole = gzipMember(data, GzipOptions{});
    // A cut of 11 leaves a single deflate byte, which is enough for the open to succeed. 1024 ends
    // exactly with a chunk and 1500 inside the next. The last cut drops the 8-byte trailer and
    // five bytes of deflate data.
    for (size_t cut : std::initializer_list<size_t>{11, 500, 1024, 1500, 20000, whole.size() - 8 - 5}) {
        SCOPED_TRACE(cut);
        streamDestroy(stream);
        create({{"m", whole.substr(0, cut)}});
        ASSERT_EQ(streamOpenMember(stream, "m"), 1);
        const std::string got = readAll(stream);
        EXPECT_EQ(got, inflatePrefix(whole.substr(10, cut - 10)));
        // Checked against the source data as well, so the stream must give a true prefix even if
        // it agrees with zlib's own output.
        EXPECT_EQ(got, data.substr(0, got.size()));
        streamCloseMember(stream);
    }
}

TEST_F(MemberStreamTest, MemberCutShortByTheArchiveEnd) {
    // The header declares the whole member but the file stops part way, as a
    // download cut short would leave it. Only the bytes that are really there
    // reach inflate.
    const std::string data = noise(50000, 10);
    const std::string whole = gzipMember(data, GzipOptions{});
    // 3072 ends exactly on the third chunk and 3000 falls inside it. 40000 is 64 bytes into the
    // fortieth chunk, and 2 does not even cover the gzip header.
    for (size_t kept : {3000ul, 3072ul, 40000ul, 2ul}) {
        SCOPED_TRACE(kept);
        streamDestroy(stream);
        // A member before it, so that the stream's chunk holds old bytes.
        const std::string before = gzipMember(noise(5000, 11));
        std::string tar = tarBuild({{"before", before}, {"m", whole}}, {0, 0});
        // Member data is padded to whole 512-byte blocks, so a member of 1000 bytes would take
        // 1024. Counting back from the end finds the member's start only while nothing follows its
        // padding in the archive.
        const size_t memberStart = tar.size() - ((whole.size() + 511) / 512) * 512;
        tar.resize(memberStart + kept);
        ASSERT_TRUE(writeBytesToFile("ar", tar));
        stream = streamCreate("ar");
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(streamOpenMember(stream, "before"), 1);
        readAll(stream);
        streamCloseMember(stream);
        // The index goes by the tar header, so it still reports the full size although the file is
        // shorter.
        EXPECT_EQ(archiveMemberSize(stream->index, "m"), static_cast<int32_t>(whole.size()));
        if (kept < 10) {
            EXPECT_EQ(streamOpenMember(stream, "m"), 0);
            continue;
        }
        ASSERT_EQ(streamOpenMember(stream, "m"), 1);
        const std::string got = readAll(stream);
        EXPECT_EQ(got, inflatePrefix(whole.substr(10, kept - 10)));
        EXPECT_EQ(got, data.substr(0, got.size()));
        streamCloseMember(stream);
    }
}

TEST_F(MemberStreamTest, ReadBlockStoresMissingBytesAs255) {
    create({{"m", gzipMember(std::string("hello"))}});
    ASSERT_EQ(streamOpenMember(stream, "m"), 1);
    uint8_t buffer[8];
    std::memset(buffer, 0, sizeof(buffer));
    streamReadBlock(stream, buffer, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "he");
    // Three bytes are left of the five, so the block becomes "llo" and three times 0xFF. The call
    // returns no count, so a caller cannot tell such padding from real 0xFF bytes.
    streamReadBlock(stream, buffer, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), std::string("llo\xFF\xFF\xFF"));
    streamReadBlock(stream, buffer, 0);
    streamReadBlock(stream, buffer, -3);
    streamReadBlock(nullptr, buffer, 2);
    // buffer[0] was 'l' after the read of six. Lengths 0 and -3 ask for nothing, so it is the read
    // from the null stream that stores 0xFF here.
    EXPECT_EQ(buffer[0], 0xFF);
}

TEST_F(MemberStreamTest, ReadBlockMatchesByteReads) {
    const std::string data = pictureLike(70000, 12);
    create({{"m", gzipMember(data)}});
    ASSERT_EQ(streamOpenMember(stream, "m"), 1);
    std::string got;
    // The first two blocks end exactly with the first window, and 4097 then spans a whole window
    // and one byte more. The sum is 78196 for 70000 bytes of data, so the last 8196 must be 0xFF.
    for (int32_t n : {1, 4095, 4097, 3, 10000, 60000}) {
        std::vector<uint8_t> buffer(static_cast<size_t>(n));
        streamReadBlock(stream, buffer.data(), n);
        got.append(buffer.begin(), buffer.end());
    }
    EXPECT_EQ(got.substr(0, data.size()), data);
    EXPECT_EQ(got.substr(data.size()), std::string(got.size() - data.size(), '\xFF'));
}

TEST_F(MemberStreamTest, StreamsOnTheSameArchiveDoNotDisturbEachOther) {
    const std::string a = pictureLike(40000, 13);
    const std::string b = noise(40000, 14);
    create({{"a", gzipMember(a)}, {"b", gzipMember(b)}});
    MemberStream* other = streamCreate("ar");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(streamOpenMember(stream, "a"), 1);
    ASSERT_EQ(streamOpenMember(other, "b"), 1);
    std::string gotA, gotB;
    // Reads alternate byte by byte, so a window, chunk or file position shared between the two
    // streams would mix their data at once.
    while (!streamAtEnd(stream) || !streamAtEnd(other)) {
        if (!streamAtEnd(stream)) gotA += static_cast<char>(streamReadByte(stream));
        if (!streamAtEnd(other)) gotB += static_cast<char>(streamReadByte(other));
    }
    EXPECT_EQ(gotA, a);
    EXPECT_EQ(gotB, b);
    // The fixture frees only its own stream, so the second one is closed and freed here.
    streamCloseMember(other);
    streamDestroy(other);
}

TEST_F(MemberStreamTest, GarbledSizeReadsAsEmpty) {
    // A size field whose sum wraps negative.
    create({{"m", gzipMember(std::string("abc")), "37777777000"}});
    // The octal field 37777777000 is 2^32 - 512, which becomes -512 in 32 bits. A negative size
    // must fail the open and not be used as a byte count.
    EXPECT_LT(archiveMemberSize(stream->index, "m"), 0);
    EXPECT_EQ(streamOpenMember(stream, "m"), 0);
    EXPECT_EQ(streamAtEnd(stream), 1);
}

} // namespace
