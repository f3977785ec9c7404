#pragma once
// Line-oriented, comma-separated Shift-JIS text with double-quote quoting.
// There are exactly two readers, each with buffers of its own: memberReader()
// reads archive members (lines end at LF only) and fileReader() reads plain
// files (lines end at CR, LF or CR LF).

#include "archive/member_stream.h"

#include <cstdint>
#include <cstdio>

struct RecordReader {
    char* line;
    char* fieldText;
    int32_t capacity;
    char** fields;
    int32_t fieldCapacity;
    int32_t fieldCount;
    int32_t initialCapacity; // 512 for the member reader, 128 for the file reader
};

RecordReader* memberReader();
RecordReader* fileReader();

// The next line without its line end, or null at the end of the source or when
// memory runs out. Valid until the next read or release of the same reader.
const char* recordReadLine(RecordReader* reader, MemberStream* stream);
const char* recordReadLine(RecordReader* reader, std::FILE* file);
// Field i of the last line, or null when i < 0 or i >= the field count.
const char* recordField(const RecordReader* reader, int32_t i);
int32_t recordFieldCount(const RecordReader* reader);
// Frees the buffers; the next read allocates them again.
void recordRelease(RecordReader* reader);
