// Standard MIDI files as the music players take them: checked whole before
// they are handed over, so that a damaged song is refused instead of played.
#include "platform/common/song_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

uint32_t bigEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// A variable-length quantity of at most four bytes at p, before end.
bool readQuantity(const uint8_t*& p, const uint8_t* end, uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) {
            return false;
        }
        const uint8_t c = *p++;
        v = (v << 7) | (c & 0x7F);
        if ((c & 0x80) == 0) {
            *value = v;
            return true;
        }
    }
    return false;
}

// Ticks of one track's events, or -1 when the track is not well formed.
int64_t trackLength(const uint8_t* p, const uint8_t* end) {
    int64_t ticks = 0;
    uint8_t status = 0;
    while (p < end) {
        uint32_t delta = 0;
        if (!readQuantity(p, end, &delta) || p >= end) {
            return -1;
        }
        ticks += delta;
        if (*p & 0x80) {
            status = *p++;
        } else if (status == 0 || status >= 0xF0) {
            return -1; // data byte with no status to run on
        }
        uint32_t skip = 0;
        if (status == 0xFF) {
            if (p >= end) {
                return -1;
            }
            const uint8_t type = *p++;
            if (!readQuantity(p, end, &skip)) {
                return -1;
            }
            if (type == 0x2F) {
                return ticks; // end of track
            }
        } else if (status == 0xF0 || status == 0xF7) {
            if (!readQuantity(p, end, &skip)) {
                return -1;
            }
        } else {
            const uint8_t kind = status & 0xF0;
            skip = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        }
        if (skip > static_cast<uint32_t>(end - p)) {
            return -1;
        }
        p += skip;
    }
    return ticks;
}

} // namespace

// The length in ticks of a standard MIDI file (its longest track), or 0 when
// it is no song: not well formed, cut short, of a kind the player does not
// take, or without any length. FluidSynth, set to repeat a song, goes round for
// ever inside one audio callback on a file it cannot load or on a song that
// lasts no time, and the game would freeze; such files are refused here.
int64_t songFileLength(const std::vector<uint8_t>& bytes) {
    const uint8_t* start = bytes.data();
    const uint8_t* end = start + bytes.size();
    if (bytes.size() < 14 || std::memcmp(start, "MThd", 4) != 0) {
        return 0;
    }
    const uint32_t headerLength = bigEndian(start + 4, 4);
    const uint32_t format = bigEndian(start + 8, 2);
    const uint32_t trackCount = bigEndian(start + 10, 2);
    const uint32_t division = bigEndian(start + 12, 2);
    // Format 0 or 1, at least one track, ticks a quarter note (not SMPTE time).
    if (headerLength < 6 || headerLength > bytes.size() - 8 || format > 1 || trackCount == 0 ||
        division == 0 || (division & 0x8000) != 0) {
        return 0;
    }
    // The player reads the tracks one after the other, straight after the header.
    const uint8_t* p = start + 8 + headerLength;
    int64_t longest = 0;
    for (uint32_t track = 0; track < trackCount; ++track) {
        if (end - p < 8 || std::memcmp(p, "MTrk", 4) != 0) {
            return 0;
        }
        const uint32_t length = bigEndian(p + 4, 4);
        p += 8;
        if (length > static_cast<uint32_t>(end - p)) {
            return 0;
        }
        const int64_t ticks = trackLength(p, p + length);
        if (ticks < 0) {
            return 0;
        }
        longest = std::max(longest, ticks);
        p += length;
    }
    return longest;
}

bool songFileReadBytes(const char* path, std::vector<uint8_t>* bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool songFileRead(const char* path, std::vector<uint8_t>* bytes) {
    return songFileReadBytes(path, bytes) && songFileLength(*bytes) > 0;
}
