// Decompressed reading of archive members. Every member of "ga", "wa" and
// "ta" is a gzip file: the header is parsed here, the deflate data goes
// through zlib's raw inflate lazily, 1024 compressed bytes and 4096
// decompressed bytes at a time, so a whole picture or sound is never held in
// memory. The gzip trailer is never read.

#include "archive/member_stream.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int32_t STREAM_CHUNK = 1024;
constexpr int32_t STREAM_WINDOW = 4096;

constexpr uint8_t GZIP_FHCRC = 2;
constexpr uint8_t GZIP_FEXTRA = 4;
constexpr uint8_t GZIP_FNAME = 8;
constexpr uint8_t GZIP_FCOMMENT = 16;
constexpr uint8_t GZIP_RESERVED = 0xE0;

static_assert(sizeof(MemberStream::input) == STREAM_CHUNK);
static_assert(sizeof(MemberStream::window) == STREAM_WINDOW);

// No byte left: what a stream with no member, or one that has ended, reads as.
void streamSetEnded(MemberStream* stream) {
    stream->finished = 1;
    stream->pos = 0;
    stream->windowEnd = 0;
    stream->remaining = 0;
}

} // namespace

int32_t gzipHeaderLength(const uint8_t* chunk, int32_t length) {
    if (length < 10 || chunk[0] != 0x1F || chunk[1] != 0x8B || chunk[2] != 8) {
        return -1;
    }
    const uint8_t flags = chunk[3];
    if ((flags & GZIP_RESERVED) != 0) {
        return -1;
    }
    int32_t at = 10; // magic, method, flags, MTIME, XFL, operating system
    if ((flags & GZIP_FEXTRA) != 0) {
        if (at + 2 > length) {
            return -1;
        }
        const int32_t extra = chunk[at] | (chunk[at + 1] << 8);
        at += 2 + extra;
        if (at > length) {
            return -1;
        }
    }
    for (const uint8_t text : {GZIP_FNAME, GZIP_FCOMMENT}) {
        if ((flags & text) == 0) {
            continue;
        }
        const void* nul = std::memchr(chunk + at, 0, static_cast<size_t>(length - at));
        if (nul == nullptr) {
            return -1;
        }
        at = static_cast<int32_t>(static_cast<const uint8_t*>(nul) - chunk) + 1;
    }
    if ((flags & GZIP_FHCRC) != 0) {
        at += 2;
        if (at > length) {
            return -1;
        }
    }
    return at;
}

namespace {

// Reads the next chunk of the member into input. A chunk that meets the end
// of the archive file early is handed over only as far as it was read, and
// the member ends there: inflate never sees bytes that are not the member's.
int32_t streamReadChunk(MemberStream* stream) {
    const int32_t want = stream->remaining < STREAM_CHUNK ? stream->remaining : STREAM_CHUNK;
    const size_t got = std::fread(stream->input, 1, static_cast<size_t>(want), stream->file);
    stream->remaining -= want;
    if (got < static_cast<size_t>(want)) {
        stream->remaining = 0;
    }
    return static_cast<int32_t>(got);
}

// Input refill: a new chunk once inflate has used up the last one. From the
// member's last chunk on, every inflate call finishes the stream.
void streamRefillInput(MemberStream* stream) {
    if (stream->finished || stream->inflater.avail_in != 0 || stream->remaining <= 0) {
        return;
    }
    if (stream->remaining < STREAM_CHUNK) {
        stream->flush = Z_FINISH;
    }
    const int32_t got = streamReadChunk(stream);
    stream->inflater.next_in = stream->input;
    stream->inflater.avail_in = static_cast<uInt>(got);
}

// Window refill: once every produced byte has been read, inflate into the
// whole window again. A call that produces nothing and cannot go on (an
// error, or no input left to use) cuts the member off where it is.
void streamRefillWindow(MemberStream* stream) {
    if (stream->finished || stream->pos < stream->windowEnd) {
        return;
    }
    stream->pos = 0;
    stream->windowEnd = 0;
    for (;;) {
        stream->inflater.next_out = stream->window;
        stream->inflater.avail_out = STREAM_WINDOW;
        const uInt inputBefore = stream->inflater.avail_in;
        const int result = inflate(&stream->inflater, stream->flush);
        stream->windowEnd = STREAM_WINDOW - static_cast<int32_t>(stream->inflater.avail_out);
        if (result == Z_STREAM_END) {
            stream->finished = 1;
        }
        if (stream->windowEnd > 0 || stream->finished) {
            return;
        }
        // Under Z_FINISH inflate answers Z_BUF_ERROR for every call that has
        // not reached the end yet, so that one alone is no error.
        if ((result != Z_OK && result != Z_BUF_ERROR) || stream->inflater.avail_in == inputBefore) {
            stream->finished = 1;
            return;
        }
        streamRefillInput(stream);
    }
}

void streamRefill(MemberStream* stream) {
    streamRefillInput(stream);
    streamRefillWindow(stream);
}

} // namespace

MemberStream* streamCreate(const char* archiveName) {
    MemberStream* stream = static_cast<MemberStream*>(std::calloc(1, sizeof(MemberStream)));
    if (stream == nullptr) {
        return nullptr;
    }
    stream->index = archiveOpen(archiveName);
    if (stream->index == nullptr) {
        std::free(stream);
        return nullptr;
    }
    stream->file = stream->index->file;
    streamSetEnded(stream);
    return stream;
}

int streamOpenMember(MemberStream* stream, const char* name) {
    if (stream == nullptr) {
        return 0;
    }
    // Callers close before opening the next member; one who forgot must not
    // leak an inflater.
    streamCloseMember(stream);

    std::FILE* file = archiveSeekMember(stream->index, name);
    if (file == nullptr) {
        return 0;
    }
    stream->file = file;
    const int32_t size = archiveMemberSize(stream->index, name);
    stream->remaining = size > 0 ? size : 0;
    stream->flush = Z_NO_FLUSH;

    const int32_t length = streamReadChunk(stream);
    stream->headerLength = gzipHeaderLength(stream->input, length);
    if (stream->headerLength < 0) {
        streamSetEnded(stream);
        return 0;
    }

    std::memset(&stream->inflater, 0, sizeof(stream->inflater));
    if (inflateInit2(&stream->inflater, -15) != Z_OK) {
        streamSetEnded(stream);
        return 0;
    }
    stream->memberOpen = 1;
    stream->inflater.next_in = stream->input + stream->headerLength;
    stream->inflater.avail_in = static_cast<uInt>(length - stream->headerLength);
    stream->inflater.next_out = stream->window;
    stream->inflater.avail_out = STREAM_WINDOW;
    stream->pos = 0;
    stream->finished = 0;

    const int result = inflate(&stream->inflater, stream->flush);
    stream->windowEnd = STREAM_WINDOW - static_cast<int32_t>(stream->inflater.avail_out);
    if (result == Z_STREAM_END) {
        stream->finished = 1;
    } else if (result != Z_OK) {
        streamCloseMember(stream);
        return 0;
    }
    return 1;
}

int streamReadByteRefill(MemberStream* stream) {
    if (stream == nullptr) {
        return -1;
    }
    streamRefill(stream);
    if (stream->pos < stream->windowEnd) {
        return stream->window[stream->pos++];
    }
    return -1;
}

void streamReadBlock(MemberStream* stream, uint8_t* buffer, int32_t n) {
    if (buffer == nullptr) {
        return;
    }
    int32_t done = 0;
    while (done < n) {
        if (stream != nullptr && stream->pos < stream->windowEnd) {
            // Copy what the window holds in one go; the same bytes, in the
            // same order, as reading them one by one.
            int32_t count = stream->windowEnd - stream->pos;
            if (count > n - done) {
                count = n - done;
            }
            std::memcpy(buffer + done, stream->window + stream->pos, static_cast<size_t>(count));
            stream->pos += count;
            done += count;
            continue;
        }
        const int c = streamReadByteRefill(stream);
        if (c < 0) {
            // Nothing is left: the rest of the block stores -1 as 255.
            std::memset(buffer + done, 0xFF, static_cast<size_t>(n - done));
            return;
        }
        buffer[done++] = static_cast<uint8_t>(c);
    }
}

int streamAtEnd(MemberStream* stream) {
    if (stream == nullptr) {
        return 1;
    }
    streamRefill(stream);
    return (stream->finished && stream->pos >= stream->windowEnd) ? 1 : 0;
}

void streamCloseMember(MemberStream* stream) {
    if (stream == nullptr) {
        return;
    }
    if (stream->memberOpen) {
        inflateEnd(&stream->inflater);
        stream->memberOpen = 0;
    }
    streamSetEnded(stream);
}

void streamDestroy(MemberStream* stream) {
    if (stream == nullptr) {
        return;
    }
    streamCloseMember(stream);
    archiveClose(stream->index);
    std::free(stream);
}
