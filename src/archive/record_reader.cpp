// The game's two line readers: memberReader() for text members of "ta" and
// fileReader() for plain files such as the kana table "type". Each keeps the
// last line and a copy of it cut into comma-separated fields, with buffers that
// grow by doubling and live until recordRelease.

#include "archive/record_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t RECORD_MEMBER_CAPACITY = 512;
constexpr int32_t RECORD_FILE_CAPACITY = 128;
constexpr int32_t RECORD_MAX_CAPACITY = INT32_MAX / 2 + 1; // 2^30: doubling stops here

RecordReader memberReaderState = {nullptr, nullptr, 0, nullptr, 0, 0, RECORD_MEMBER_CAPACITY};
RecordReader fileReaderState = {nullptr, nullptr, 0, nullptr, 0, 0, RECORD_FILE_CAPACITY};

// Takes the buffers on the first read after a release.
bool recordAllocate(RecordReader* reader) {
    if (reader->line != nullptr) {
        return true;
    }
    const int32_t size = reader->initialCapacity > 0 ? reader->initialCapacity : RECORD_FILE_CAPACITY;
    reader->line = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    reader->fieldText = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    reader->fields = static_cast<char**>(std::malloc(sizeof(char*)));
    if (reader->line == nullptr || reader->fieldText == nullptr || reader->fields == nullptr) {
        recordRelease(reader);
        return false;
    }
    reader->capacity = size;
    reader->fieldCapacity = 1;
    reader->fieldCount = 0;
    return true;
}

// Doubles both line buffers; the bytes read so far stay in place.
bool recordGrowLine(RecordReader* reader) {
    if (reader->capacity >= RECORD_MAX_CAPACITY) {
        return false;
    }
    const int32_t size = reader->capacity * 2;
    char* line = static_cast<char*>(std::realloc(reader->line, static_cast<size_t>(size)));
    if (line == nullptr) {
        return false;
    }
    reader->line = line;
    char* fieldText = static_cast<char*>(std::realloc(reader->fieldText, static_cast<size_t>(size)));
    if (fieldText == nullptr) {
        return false;
    }
    reader->fieldText = fieldText;
    reader->capacity = size;
    return true;
}

bool recordGrowFields(RecordReader* reader) {
    if (reader->fieldCapacity >= RECORD_MAX_CAPACITY) {
        return false;
    }
    const int32_t count = reader->fieldCapacity * 2;
    char** fields = static_cast<char**>(std::realloc(reader->fields, sizeof(char*) * static_cast<size_t>(count)));
    if (fields == nullptr) {
        return false;
    }
    reader->fields = fields;
    reader->fieldCapacity = count;
    return true;
}

// Unquotes the field text starting right after its opening quote, in place.
// A doubled quote stands for one; the first single quote closes the quoted
// part and whatever follows it up to the next comma is kept as it stands.
// Returns the comma or NUL that ends the field.
char* recordUnquote(char* text) {
    char* r = text;
    char* w = text;
    while (*r != '\0') {
        if (*r == '"') {
            ++r;
            if (*r == '"') {
                *w++ = *r++;
                continue;
            }
            const size_t n = std::strcspn(r, ",");
            std::memmove(w, r, n);
            r += n;
            w += n;
            break;
        }
        *w++ = *r++;
    }
    *w = '\0';
    return r;
}

// Cuts a copy of the line into fields at the commas.
bool recordSplit(RecordReader* reader) {
    reader->fieldCount = 0;
    if (reader->line[0] == '\0') {
        return true;
    }
    std::strcpy(reader->fieldText, reader->line);
    char* p = reader->fieldText;
    char ended;
    do {
        if (reader->fieldCount >= reader->fieldCapacity && !recordGrowFields(reader)) {
            return false;
        }
        char* q;
        if (*p == '"') {
            ++p; // the opening quote is not part of the field
            q = recordUnquote(p);
        } else {
            q = p + std::strcspn(p, ",");
        }
        ended = *q;
        *q = '\0';
        reader->fields[reader->fieldCount++] = p;
        p = q + 1;
    } while (ended == ',');
    return true;
}

// Reads one line through nextByte (which gives -1 at the end of the source)
// and lineEnd (which tells whether a byte ends the line, consuming what
// belongs to the line end).
template <typename NextByte, typename LineEnd>
const char* recordRead(RecordReader* reader, NextByte nextByte, LineEnd lineEnd) {
    if (reader == nullptr || !recordAllocate(reader)) {
        return nullptr;
    }
    int32_t i = 0;
    bool sourceEnded = false;
    for (;;) {
        const int c = nextByte();
        if (c < 0) {
            sourceEnded = true;
            break;
        }
        if (lineEnd(c)) {
            break;
        }
        if (i + 1 >= reader->capacity && !recordGrowLine(reader)) {
            recordRelease(reader);
            return nullptr;
        }
        reader->line[i++] = static_cast<char>(c);
    }
    reader->line[i] = '\0';
    if (!recordSplit(reader)) {
        recordRelease(reader);
        return nullptr;
    }
    if (sourceEnded && i == 0) {
        return nullptr;
    }
    return reader->line;
}

} // namespace

RecordReader* memberReader() {
    return &memberReaderState;
}

RecordReader* fileReader() {
    return &fileReaderState;
}

const char* recordReadLine(RecordReader* reader, MemberStream* stream) {
    return recordRead(
        reader, [stream]() { return streamReadByte(stream); }, [](int c) { return c == '\n'; });
}

const char* recordReadLine(RecordReader* reader, std::FILE* file) {
    if (file == nullptr) {
        // A missing file reads as an empty one.
        return recordRead(reader, []() { return -1; }, [](int) { return false; });
    }
    return recordRead(
        reader, [file]() { return std::getc(file); },
        [file](int c) {
            if (c == '\n') {
                return true;
            }
            if (c != '\r') {
                return false;
            }
            // CR alone and CR LF both end the line; anything else after a CR
            // starts the next line.
            const int next = std::getc(file);
            if (next != '\n' && next != EOF) {
                std::ungetc(next, file);
            }
            return true;
        });
}

const char* recordField(const RecordReader* reader, int32_t i) {
    if (reader == nullptr || i < 0 || i >= reader->fieldCount) {
        return nullptr;
    }
    return reader->fields[i];
}

int32_t recordFieldCount(const RecordReader* reader) {
    return reader == nullptr ? 0 : reader->fieldCount;
}

void recordRelease(RecordReader* reader) {
    if (reader == nullptr) {
        return;
    }
    std::free(reader->line);
    std::free(reader->fieldText);
    std::free(reader->fields);
    reader->line = nullptr;
    reader->fieldText = nullptr;
    reader->fields = nullptr;
    reader->capacity = 0;
    reader->fieldCapacity = 0;
    reader->fieldCount = 0;
}
