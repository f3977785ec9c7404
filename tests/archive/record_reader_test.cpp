// Line and field syntax of the two record readers.

#include "archive/record_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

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
        file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        return file;
    }
    std::vector<std::string> fields() const {
        std::vector<std::string> out;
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
        EXPECT_EQ(std::string(line), c.line);
        EXPECT_EQ(fields(), c.fields);
        EXPECT_EQ(recordReadLine(fileReader(), f), nullptr);
        std::fclose(f);
        file = nullptr;
    }
}

TEST_F(FileReaderTest, EmptyLineHasNoFields) {
    std::FILE* f = open("\nx\n");
    const char* line = recordReadLine(fileReader(), f);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(recordFieldCount(fileReader()), 0);
    EXPECT_EQ(recordField(fileReader(), 0), nullptr);
    EXPECT_STREQ(recordReadLine(fileReader(), f), "x");
}

TEST_F(FileReaderTest, CrLfAndCrAllEndLines) {
    std::FILE* f = open("p,q\r\nr\rs");
    EXPECT_STREQ(recordReadLine(fileReader(), f), "p,q");
    EXPECT_EQ(fields(), (std::vector<std::string>{"p", "q"}));
    EXPECT_STREQ(recordReadLine(fileReader(), f), "r");
    EXPECT_STREQ(recordReadLine(fileReader(), f), "s");
    EXPECT_EQ(recordReadLine(fileReader(), f), nullptr);
}

TEST_F(FileReaderTest, FieldIndexOutOfRangeIsNull) {
    std::FILE* f = open("a,b\n");
    ASSERT_NE(recordReadLine(fileReader(), f), nullptr);
    EXPECT_EQ(recordField(fileReader(), -1), nullptr);
    EXPECT_EQ(recordField(fileReader(), 2), nullptr);
    EXPECT_STREQ(recordField(fileReader(), 1), "b");
}

TEST_F(FileReaderTest, ReleaseClearsEverything) {
    std::FILE* f = open("a,b\nc\n");
    ASSERT_NE(recordReadLine(fileReader(), f), nullptr);
    recordRelease(fileReader());
    EXPECT_EQ(recordFieldCount(fileReader()), 0);
    EXPECT_EQ(recordField(fileReader(), 0), nullptr);
    EXPECT_EQ(fileReader()->capacity, 0);
    // The next read starts again with fresh buffers.
    EXPECT_STREQ(recordReadLine(fileReader(), f), "c");
    EXPECT_EQ(fileReader()->capacity, 128);
}

} // namespace
