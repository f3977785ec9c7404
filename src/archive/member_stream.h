#pragma once
// Reads one archive member at a time as decompressed bytes: the gzip header is
// parsed here, the deflate data inflated lazily through a 1024-byte input chunk
// and a 4096-byte window. A missing (null) stream, a stream with no member open
// and one whose last open failed all read as a stream at its end.

#include "archive/archive_index.h"

#include <cstdint>
#include <cstdio>
#include <zlib.h>

struct MemberStream {
    int32_t headerLength;
    int32_t pos;
    int32_t flush;
    int32_t finished;
    uint8_t input[1024];
    uint8_t window[4096];
    int32_t remaining;
    std::FILE* file;
    z_stream inflater;
    ArchiveIndex* index;
    int32_t memberOpen; // 1 while the inflater is active
    int32_t windowEnd;  // window bytes produced by the last inflate call; unread ones are pos..windowEnd-1
};

// Length of the gzip header at the start of chunk, or -1 when the chunk does
// not begin with a whole header that a stream can read (its first chunk is
// 1024 bytes: a longer header is no member of ours).
int32_t gzipHeaderLength(const uint8_t* chunk, int32_t length);

// Null when the record cannot be allocated or the archive cannot be opened.
MemberStream* streamCreate(const char* archiveName);
// 1 when the member is open and ready to read, 0 otherwise.
int streamOpenMember(MemberStream* stream, const char* name);
// Next byte 0..255, or -1 when none is left. Pictures and sounds are read
// byte by byte, so a byte already in the window is handed out inline; only an
// empty window takes the call that refills it.
int streamReadByteRefill(MemberStream* stream);
inline int streamReadByte(MemberStream* stream) {
    // Unsigned so that the position needs no sign extension per byte; pos and
    // windowEnd are never negative.
    if (stream != nullptr) {
        const uint32_t pos = static_cast<uint32_t>(stream->pos);
        if (pos < static_cast<uint32_t>(stream->windowEnd)) [[likely]] {
            stream->pos = static_cast<int32_t>(pos + 1);
            return stream->window[pos];
        }
    }
    return streamReadByteRefill(stream);
}
// Stores the next n results of streamReadByte as bytes (-1 stores 255).
void streamReadBlock(MemberStream* stream, uint8_t* buffer, int32_t n);
// 1 when no decompressed byte is left, else 0.
int streamAtEnd(MemberStream* stream);
void streamCloseMember(MemberStream* stream);
void streamDestroy(MemberStream* stream);
