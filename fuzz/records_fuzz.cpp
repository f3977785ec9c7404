// Any bytes through both record readers: as the only member of an archive
// (memberReader) and as a plain file (fileReader). Every line's fields are
// checked against a plain re-reading of the same line.

#include "archive/member_stream.h"
#include "archive/record_reader.h"
#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The fields of a line as the game's text files mean them, written plainly.
std::vector<std::string> expectedFields(const std::string& line) {
    std::vector<std::string> fields;
    // An empty line has no fields at all, though a lone comma gives two empty ones, so this case
    // must leave before the loop, which adds at least one field.
    if (line.empty()) {
        return fields;
    }
    size_t p = 0;
    for (;;) {
        std::string field;
        if (p < line.size() && line[p] == '"') {
            ++p;
            // Inside quotes a comma is ordinary text, and a quote left open runs to the end of the
            // line: "a,b with no closing quote is the single field a,b.
            while (p < line.size()) {
                if (line[p] == '"') {
                    // A doubled quote stands for one quote and keeps the field open; a single one
                    // closes it, and whatever follows up to the comma is still appended. So
                    // "a""b"c,d gives a"bc and d.
                    if (p + 1 < line.size() && line[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    while (p < line.size() && line[p] != ',') field += line[p++];
                    break;
                }
                field += line[p++];
            }
        } else {
            while (p < line.size() && line[p] != ',') field += line[p++];
        }
        fields.push_back(field);
        // The end is tested before the comma is skipped, so a trailing comma still yields a last
        // empty field: a, gives a and an empty string.
        if (p >= line.size()) {
            break;
        }
        ++p; // the comma
    }
    return fields;
}

// Must run before the next line is read, as the reader's count and fields are compared with this
// line. A mismatch traps, which the fuzzer reports as a crash.
void check(RecordReader* reader, const char* line) {
    const std::string text(line);
    const std::vector<std::string> expected = expectedFields(text);
    if (recordFieldCount(reader) != static_cast<int32_t>(expected.size())) {
        __builtin_trap();
    }
    for (int32_t i = 0; i < recordFieldCount(reader); ++i) {
        const char* field = recordField(reader, i);
        // The null test comes first because comparing a std::string with a null pointer is
        // undefined.
        if (field == nullptr || expected[static_cast<size_t>(i)] != field) {
            __builtin_trap();
        }
    }
    // The indexes just outside the range, the count itself and -1, must give null.
    if (recordField(reader, recordFieldCount(reader)) != nullptr || recordField(reader, -1) != nullptr) {
        __builtin_trap();
    }
    // Strictly greater than the length, leaving room for the terminator.
    if (reader->capacity <= static_cast<int32_t>(text.size())) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TempDir scratch(false);
    static const std::string archivePath = scratch.file("archive");
    static const std::string filePath = scratch.file("file");
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    size_t lines = 0;
    GzipOptions quick;
    quick.level = 1;
    if (tarWriteFile(archivePath, {{"text", gzipMember(bytes, quick)}})) {
        MemberStream* stream = streamCreate(archivePath.c_str());
        if (stream != nullptr && streamOpenMember(stream, "text") == 1) {
            RecordReader* reader = memberReader();
            while (const char* line = recordReadLine(reader, stream)) {
                // Only a newline is refused here; a carriage return may stay in a member's line,
                // unlike in the file loop below.
                if (std::strchr(line, '\n') != nullptr) {
                    __builtin_trap();
                }
                check(reader, line);
                ++lines;
            }
            // Each line but the last needs its own newline byte, so size bytes hold at most size +
            // 1 lines; more means the reader repeats itself.
            if (lines > size + 1) {
                __builtin_trap();
            }
            recordRelease(reader);
        }
        streamCloseMember(stream);
        streamDestroy(stream);
        std::remove(archivePath.c_str());
    }

    if (writeBytesToFile(filePath, bytes)) {
        std::FILE* file = std::fopen(filePath.c_str(), "rt");
        if (file != nullptr) {
            RecordReader* reader = fileReader();
            // The counter is shared with the archive pass and must start again for this one.
            lines = 0;
            while (const char* line = recordReadLine(reader, file)) {
                if (std::strchr(line, '\n') != nullptr || std::strchr(line, '\r') != nullptr) {
                    __builtin_trap();
                }
                check(reader, line);
                ++lines;
            }
            if (lines > size + 1) {
                __builtin_trap();
            }
            recordRelease(reader);
            std::fclose(file);
        }
        std::remove(filePath.c_str());
    }
    return 0;
}
