// Archives made by the standard tar and gzip commands, the way the game's
// data is built, read back byte for byte.

#include "archive/member_stream.h"
#include "archive/record_reader.h"

#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(StandardTools, TarOfGzipMembersReadsBackExactly) {
    TempDir dir;
    std::mt19937 random(3);
    struct File {
        std::string name;
        std::string bytes;
    };
    std::vector<File> files = {
        {"char", "s0a,\"name, with comma\",3\n\x82\xa0\x82\xa2,x\n"},
        {"empty", ""},
        {"logo.bgz", ""},
        {"se1.wgz", ""},
    };
    // The two larger files are filled here: a noisy gradient that deflates well and spans many
    // windows, and pure noise that stays about its own size and spans many chunks.
    for (int i = 0; i < 300000; ++i) {
        files[2].bytes += static_cast<char>((i / 3) % 200 + (random() % 16 == 0));
    }
    for (int i = 0; i < 40000; ++i) {
        files[3].bytes += static_cast<char>(random());
    }
    std::string list;
    for (const File& f : files) {
        // Compress each file under its member name, as the data build does.
        ASSERT_TRUE(writeBytesToFile(f.name + ".raw", f.bytes));
        // -n leaves the file name and time out of the gzip header. Writing through -c lets the
        // output carry the bare member name, without the .gz that gzip would add.
        const std::string command = "gzip -n -c " + f.name + ".raw > " + f.name;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        list += " " + f.name;
    }
    // The ustar format is asked for by name, so tar's default, which may differ between systems,
    // does not decide the header layout.
    const std::string command = "tar --format=ustar -cf ga" + list;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    MemberStream* stream = streamCreate("ga");
    ASSERT_NE(stream, nullptr);
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(streamOpenMember(stream, f.name.c_str()), 1);
        // The index holds the compressed size, the length of the gzip file as stored, not that of
        // the data inside.
        EXPECT_EQ(archiveMemberSize(stream->index, f.name.c_str()),
                  static_cast<int32_t>(readBytesFromFile(f.name).size()));
        std::string got;
        while (!streamAtEnd(stream)) {
            got += static_cast<char>(streamReadByte(stream));
        }
        EXPECT_EQ(got.size(), f.bytes.size());
        // Compared as a plain truth value, so a mismatch does not print hundreds of thousands of
        // bytes. The size check before it still shows a short or long read.
        EXPECT_TRUE(got == f.bytes);
        streamCloseMember(stream);
    }
    // The zero blocks at the end are there as empty-named entries.
    EXPECT_GT(archiveFind(stream->index, ""), 0);

    // The member was read to its end in the loop, and opening it again must start over. Its quoted
    // comma does not split, so the first line has three fields.
    ASSERT_EQ(streamOpenMember(stream, "char"), 1);
    RecordReader* reader = memberReader();
    ASSERT_STREQ(recordReadLine(reader, stream), "s0a,\"name, with comma\",3");
    ASSERT_EQ(recordFieldCount(reader), 3);
    EXPECT_STREQ(recordField(reader, 1), "name, with comma");
    ASSERT_STREQ(recordReadLine(reader, stream), "\x82\xa0\x82\xa2,x");
    EXPECT_EQ(recordReadLine(reader, stream), nullptr);
    // No fixture cleans up here, and memberReader() is shared with other tests, so its buffers are
    // released by hand.
    recordRelease(reader);
    streamCloseMember(stream);
    streamDestroy(stream);
}

TEST(StandardTools, OurTarWriterMatchesTheReader) {
    // The fixture builder's archives must look to tar like its own.
    TempDir dir;
    ASSERT_TRUE(tarWriteFile("ar", {{"a.txt", "hello\n"}, {"b.txt", std::string(1000, 'b')}}));
    ASSERT_EQ(std::system("tar -xf ar"), 0);
    EXPECT_EQ(readBytesFromFile("a.txt"), "hello\n");
    EXPECT_EQ(readBytesFromFile("b.txt"), std::string(1000, 'b'));
    // Headers and padded data take 1024 + 1536 = 2560 bytes and two zero blocks 1024 more. The
    // total is padded to tar's usual record of 20 * 512 = 10240.
    EXPECT_EQ(readBytesFromFile("ar").size(), 10240u);
}

TEST(StandardTools, GzipAcceptsOurMembersWithEveryFlag) {
    TempDir dir;
    GzipOptions all;
    all.text = true;
    all.headerCrc = true;
    all.extraLength = 40;
    all.fileName = "inner.txt";
    all.comment = "a comment";
    const std::string data = "The fixture builder's members are real gzip files.\n";
    for (const GzipOptions& options : {GzipOptions{}, all}) {
        ASSERT_TRUE(writeBytesToFile("m.gz", gzipMember(data, options)));
        // gzip checks the CRC and length in the trailer as it unpacks, so a zero exit status
        // covers those too. With -c the stored name "inner.txt" does not affect where the output
        // goes, and m.err supplies the message on failure.
        ASSERT_EQ(std::system("gzip -dc m.gz > m.out 2> m.err"), 0) << readBytesFromFile("m.err");
        EXPECT_EQ(readBytesFromFile("m.out"), data);
    }
}

} // namespace
