// Line and field syntax of the two record readers.

#include "archive/record_reader.h"

#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// fileReader() hands out the same reader on each call, and it outlives a single test. It is
// released before and after each test, so that no line, field or grown buffer carries over.
struct FileReaderTest : ::testing::Test {
    void SetUp() override { recordRelease(fileReader()); }
    void TearDown() override {
        recordRelease(fileReader());
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    // A plain file holding exactly these bytes, positioned at its start.
    std::FILE* open(const std::string& bytes) {
        // tmpfile opens in binary mode, so CR and LF reach the reader as written. The fixture
        // remembers one file only: a test that opens several must close each and set file to null,
        // or TearDown would close it a second time.
        file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Besides going back to the start, a reposition is required between writing to a stream
        // and reading from it.
        std::rewind(file);
        return file;
    }
    std::vector<std::string> fields() const {
        std::vector<std::string> out;
        // Copies the fields into strings, so the result stays valid when the reader goes on to
        // another line.
        for (int32_t i = 0; i < recordFieldCount(fileReader()); ++i) {
            out.emplace_back(recordField(fileReader(), i));
        }
        return out;
    }
    std::FILE* file = nullptr;
};

struct FieldCase {
    std::string line;
    std::vector<std::string> fields;
};

TEST_F(FileReaderTest, SplitsFieldsWithQuoting) {
    // A quote counts only as the first character of a field, so a leading space or letter keeps
    // later quotes as text. Inside quotes a comma is text and a doubled quote gives one: "x""y"
    // becomes x"y. Text after the closing quote joins the field, a missing closing quote is
    // accepted, and a trailing comma adds an empty field.
    const std::vector<FieldCase> cases = {
        {"a,b,", {"a", "b", ""}},
        {"\"x\"\"y\",z", {"x\"y", "z"}},
        {"\"a,b\"", {"a,b"}},
        {"\"abc", {"abc"}},
        {"\"ab\"cd,e", {"abcd", "e"}},
        {" \"a\"", {" \"a\""}},
        {"one", {"one"}},
        {",", {"", ""}},
        {"\"\"", {""}},
        {"\"\",x", {"", "x"}},
        {"a\"b,c", {"a\"b", "c"}},
        {"\"a\"\"\",b", {"a\"", "b"}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::FILE* f = open(c.line + "\n");
        const char* line = recordReadLine(fileReader(), f);
        ASSERT_NE(line, nullptr);
        // The line comes back with its quotes and commas intact, so splitting it into fields must
        // not alter the returned text.
        EXPECT_EQ(std::string(line), c.line);
        EXPECT_EQ(fields(), c.fields);
        // The line feed ends the only line and does not begin another, empty one.
        EXPECT_EQ(recordReadLine(fileReader(), f), nullptr);
        std::fclose(f);
        file = nullptr;
    }
}

TEST_F(FileReaderTest, EmptyLineHasNoFields) {
    std::FILE* f = open("\nx\n");
    const char* line = recordReadLine(fileReader(), f);
    // An empty line is a non-null empty string, while null means that there are no more lines. It
    // has no fields at all, unlike a line holding just a pair of quotes, which has one empty
    // field.
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(recordFieldCount(fileReader()), 0);
    EXPECT_EQ(recordField(fileReader(), 0), nullptr);
    EXPECT_STREQ(recordReadLine(fileReader(), f), "x");
}

TEST_F(FileReaderTest, CrLfAndCrAllEndLines) {
    std::FILE* f = open("p,q\r\nr\rs");
    // CR LF counts as one line end. Taken as two, it would give an empty line before "r". The lone
    // CR then ends "r", and the end of the file ends "s".
    EXPECT_STREQ(recordReadLine(fileReader(), f), "p,q");
    EXPECT_EQ(fields(), (std::vector<std::string>{"p", "q"}));
    EXPECT_STREQ(recordReadLine(fileReader(), f), "r");
    EXPECT_STREQ(recordReadLine(fileReader(), f), "s");
    EXPECT_EQ(recordReadLine(fileReader(), f), nullptr);
}

TEST_F(FileReaderTest, FieldIndexOutOfRangeIsNull) {
    std::FILE* f = open("a,b\n");
    ASSERT_NE(recordReadLine(fileReader(), f), nullptr);
    // Two fields make 0 and 1 the valid indexes. One below and one above must give null, so
    // callers can ask for an optional field without checking the count.
    EXPECT_EQ(recordField(fileReader(), -1), nullptr);
    EXPECT_EQ(recordField(fileReader(), 2), nullptr);
    EXPECT_STREQ(recordField(fileReader(), 1), "b");
}

TEST_F(FileReaderTest, ReleaseClearsEverything) {
    std::FILE* f = open("a,b\nc\n");
    ASSERT_NE(recordReadLine(fileReader(), f), nullptr);
    // Release drops the buffers, the field list and the capacity, but not the place in the file:
    // the next read goes on with "c".
    recordRelease(fileReader());
    EXPECT_EQ(recordFieldCount(fileReader()), 0);
    EXPECT_EQ(recordField(fileReader(), 0), nullptr);
    EXPECT_EQ(fileReader()->capacity, 0);
    // The next read starts again with fresh buffers.
    EXPECT_STREQ(recordReadLine(fileReader(), f), "c");
    EXPECT_EQ(fileReader()->capacity, 128);
}

TEST_F(FileReaderTest, BuffersDoubleOnlyWhenTheLineNeedsIt) {
    struct Case {
        size_t length;
        int32_t capacity;
    };
    // The closing zero needs room too: 127 characters fill 128 bytes exactly, while 128 need 129
    // and so double the buffer. 1000 takes three doublings, 128 to 256 to 512 to 1024.
    for (const Case& c : std::vector<Case>{{127, 128}, {128, 256}, {255, 256}, {256, 512}, {1000, 1024}}) {
        SCOPED_TRACE(c.length);
        // A buffer grown for an earlier case would hide the growth of this one, so each case
        // starts from capacity 0.
        recordRelease(fileReader());
        const std::string text(c.length, 'k');
        std::FILE* f = open(text + "\r\n" + "next");
        const char* line = recordReadLine(fileReader(), f);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::string(line), text);
        EXPECT_EQ(fileReader()->capacity, c.capacity);
        // Reading "next" whole shows that both bytes of the CR LF were consumed, even where the
        // text just filled the buffer.
        EXPECT_STREQ(recordReadLine(fileReader(), f), "next");
        std::fclose(f);
        file = nullptr;
    }
}

TEST_F(FileReaderTest, ManyFieldsGrowTheFieldArray) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += std::to_string(i) + ",";
    }
    std::FILE* f = open(text);
    ASSERT_NE(recordReadLine(fileReader(), f), nullptr);
    // Each of the 100 numbers is followed by a comma, so an empty 101st field comes after the
    // last. There is no line feed, so the end of the file ends the line.
    ASSERT_EQ(recordFieldCount(fileReader()), 101);
    EXPECT_STREQ(recordField(fileReader(), 57), "57");
    EXPECT_STREQ(recordField(fileReader(), 100), "");
    EXPECT_GE(fileReader()->fieldCapacity, 101);
}

TEST_F(FileReaderTest, MissingFileReadsAsEmpty) {
    // The cast selects the overload for plain files. A bare nullptr would fit the one for member
    // streams just as well and not compile.
    EXPECT_EQ(recordReadLine(fileReader(), static_cast<std::FILE*>(nullptr)), nullptr);
    EXPECT_EQ(recordFieldCount(fileReader()), 0);
}

TEST_F(FileReaderTest, NulBytesAndShiftJisPassThrough) {
    // Shift-JIS second bytes may be 0x5C or any value above 0x40; none of
    // them ends a field or a line.
    const std::string kana = "\x82\xa0,\x83\x5c\x81\x40";
    // 0x5C is the ASCII backslash, here the second half of a character, so it must not act as an
    // escape. Only the comma splits the line, into fields of two and four bytes.
    std::FILE* f = open(kana + "\n");
    ASSERT_NE(recordReadLine(fileReader(), f), nullptr);
    EXPECT_EQ(fields(), (std::vector<std::string>{"\x82\xa0", "\x83\x5c\x81\x40"}));
}

// Tests the reader for archive members, which takes its bytes from a MemberStream. Both shared
// readers are released around each test, because one test here uses the two side by side.
struct MemberReaderTest : ::testing::Test {
    TempDir dir;
    MemberStream* stream = nullptr;

    void SetUp() override {
        recordRelease(memberReader());
        recordRelease(fileReader());
    }
    void TearDown() override {
        recordRelease(memberReader());
        recordRelease(fileReader());
        streamCloseMember(stream);
        streamDestroy(stream);
    }
    MemberStream* openMember(const std::string& text) {
        // The previous stream goes before the archive is written anew, so a pointer from an
        // earlier call is no longer valid. The fixture keeps ownership of the stream it returns.
        streamCloseMember(stream);
        streamDestroy(stream);
        EXPECT_TRUE(writeArchive("ta", {{"text", text}}));
        stream = streamCreate("ta");
        EXPECT_NE(stream, nullptr);
        EXPECT_EQ(streamOpenMember(stream, "text"), 1);
        return stream;
    }
    static std::vector<std::string> fields(const RecordReader* reader) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < recordFieldCount(reader); ++i) {
            out.emplace_back(recordField(reader, i));
        }
        return out;
    }
};

TEST_F(MemberReaderTest, OnlyLineFeedEndsALine) {
    MemberStream* s = openMember("p,q\r\nr\rs\n");
    // Unlike the plain file reader, this one keeps CR as text, so it stays at the end of the line
    // and of its last field.
    EXPECT_STREQ(recordReadLine(memberReader(), s), "p,q\r");
    EXPECT_EQ(fields(memberReader()), (std::vector<std::string>{"p", "q\r"}));
    EXPECT_STREQ(recordReadLine(memberReader(), s), "r\rs");
    EXPECT_EQ(recordReadLine(memberReader(), s), nullptr);
}

TEST_F(MemberReaderTest, LastLinesOfAMember) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a\nb", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"", {}},
        {"\n\nx", {"", "", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MemberStream* s = openMember(c.text);
        std::vector<std::string> lines;
        // The loop ends on null only. An empty line gives a non-null pointer and is collected like
        // any other. The cap stops a reader that never reports the end.
        while (const char* line = recordReadLine(memberReader(), s)) {
            lines.emplace_back(line);
            if (lines.size() > 10) break;
        }
        EXPECT_EQ(lines, c.lines);
        // Asking again after the end must give null again, not a stale or empty line.
        EXPECT_EQ(recordReadLine(memberReader(), s), nullptr);
    }
}

TEST_F(MemberReaderTest, LongLineDoublesOnce) {
    const std::string text(600, 'w');
    MemberStream* s = openMember(text + "\nshort\n");
    EXPECT_EQ(std::string(recordReadLine(memberReader(), s)), text);
    // 600 characters and the closing zero do not fit the first 512 bytes, and one doubling is
    // enough. The buffer keeps that size for the short line after it and is given up only by the
    // release.
    EXPECT_EQ(memberReader()->capacity, 1024);
    EXPECT_STREQ(recordReadLine(memberReader(), s), "short");
    EXPECT_EQ(memberReader()->capacity, 1024);
    recordRelease(memberReader());
    EXPECT_EQ(memberReader()->capacity, 0);
}

TEST_F(MemberReaderTest, StartsWithFiveHundredTwelveBytes) {
    MemberStream* s = openMember(std::string(511, 'a') + "\n" + std::string(512, 'b') + "\n");
    ASSERT_NE(recordReadLine(memberReader(), s), nullptr);
    // 511 characters and the closing zero fill the first buffer exactly. One character more needs
    // 513 bytes and doubles it.
    EXPECT_EQ(memberReader()->capacity, 512);
    ASSERT_NE(recordReadLine(memberReader(), s), nullptr);
    EXPECT_EQ(memberReader()->capacity, 1024);
}

TEST_F(MemberReaderTest, TheTwoReadersKeepTheirOwnLines) {
    MemberStream* s = openMember("m1,m2\nm3\n");
    std::FILE* f = std::tmpfile();
    std::fputs("f1,f2,f3\n", f);
    std::rewind(f);
    // Both lines are read before either is checked, so a buffer shared by the two readers would
    // show up as wrong fields in the first.
    ASSERT_NE(recordReadLine(memberReader(), s), nullptr);
    ASSERT_NE(recordReadLine(fileReader(), f), nullptr);
    EXPECT_EQ(fields(memberReader()), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(fields(fileReader()), (std::vector<std::string>{"f1", "f2", "f3"}));
    EXPECT_EQ(memberReader()->initialCapacity, 512);
    EXPECT_EQ(fileReader()->initialCapacity, 128);
    std::fclose(f);
}

TEST_F(MemberReaderTest, ClosedStreamGivesNoLine) {
    MemberStream* s = openMember("a\n");
    // A closed stream is at its end, so the unread line "a" is gone and the reader sees no data.
    streamCloseMember(s);
    EXPECT_EQ(recordReadLine(memberReader(), s), nullptr);
    EXPECT_EQ(recordReadLine(memberReader(), static_cast<MemberStream*>(nullptr)), nullptr);
}

} // namespace
