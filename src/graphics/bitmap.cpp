// Bitmap decoding: 24-bit uncompressed BMP members drawn onto a surface, rows
// bottom-up from the stream's current position. The opaque variant writes
// every pixel; the keyed one leaves out the colour of the first stored pixel
// and takes a pixel's first stored byte as red (how the game's name plates and
// lettering are stored).
//
// Every byte of the picture is taken from the stream, exactly
// 54 + height * (3 * width + padding) of them, but only pixels that land on the
// surface are looked at: the rest is skipped in blocks, and once the member has
// ended the remainder, which reads as bytes of 255, is filled in as white
// without being read. A corrupt header claiming a huge picture therefore costs
// no more than the member's own bytes and the surface's area.

#include "graphics/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t FILE_HEADER_BYTES = 14;
constexpr int32_t INFO_HEADER_BYTES = 40;
constexpr int32_t SCRATCH_BYTES = 4096;

int32_t readInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

struct Decoder {
    Surface* surface;
    MemberStream* stream;
    bool ended = false; // the member has no byte left: everything further reads as 255

    // Takes n bytes from the stream without looking at them.
    void skip(int64_t n) {
        uint8_t scratch[SCRATCH_BYTES];
        while (n > 0 && !ended) {
            if (streamAtEnd(stream)) {
                ended = true;
                return;
            }
            const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(n, SCRATCH_BYTES));
            streamReadBlock(stream, scratch, chunk);
            n -= chunk;
        }
    }

    // Reads n bytes into buffer; after the member's end they are 255.
    void read(uint8_t* buffer, int32_t n) {
        if (n <= 0) {
            return;
        }
        if (ended) {
            std::memset(buffer, 0xFF, static_cast<size_t>(n));
            return;
        }
        streamReadBlock(stream, buffer, n);
    }

    bool checkEnded() {
        if (!ended && streamAtEnd(stream)) {
            ended = true;
        }
        return ended;
    }
};

// Reads the 54 header bytes; false when the picture is not "BM".
bool readHeader(MemberStream* stream, int32_t* width, int32_t* height) {
    uint8_t fileHeader[FILE_HEADER_BYTES];
    uint8_t infoHeader[INFO_HEADER_BYTES];
    streamReadBlock(stream, fileHeader, FILE_HEADER_BYTES);
    streamReadBlock(stream, infoHeader, INFO_HEADER_BYTES);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        return false;
    }
    *width = readInt32(infoHeader + 4);
    *height = readInt32(infoHeader + 8);
    return true;
}

// Padding after each stored row: (4 - (width * 3) mod 4) mod 4, with the
// remainder taking the sign of width * 3, as the game's pictures were written.
int64_t rowPadding(int32_t width) {
    const int64_t rem = (static_cast<int64_t>(width) * 3) % 4;
    return (4 - rem) % 4;
}

// Bytes of `rows` stored rows, saturated far beyond any member's length (a
// corrupt header may claim more than 64 bits can count).
int64_t rowsBytes(int64_t rows, int64_t rowBytes) {
    constexpr int64_t LIMIT = INT64_MAX / 4;
    if (rows <= 0 || rowBytes <= 0) {
        return 0;
    }
    if (rowBytes > LIMIT / rows) {
        return LIMIT;
    }
    return rows * rowBytes;
}

// Draws the picture whose header has been read. In the keyed variant the first
// stored pixel has been read as the key already and is never written.
void drawRows(Decoder& d, int32_t x, int32_t y, int32_t width, int32_t height, bool keyed, const uint8_t* key) {
    Surface* s = d.surface;
    const int64_t padding = rowPadding(width);
    const int64_t columns = width; // width > 0 here
    const int64_t rowBytes = columns * 3 + padding;
    // Picture column c lands when 0 <= x + c < surface width, row r when
    // 0 <= y + r < surface height.
    const int64_t firstColumn = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t endColumn = std::min<int64_t>(columns, static_cast<int64_t>(s->width) - x);
    const int64_t lowRow = std::max<int64_t>(0, -static_cast<int64_t>(y));
    const int64_t highRow = std::min<int64_t>(static_cast<int64_t>(height) - 1, static_cast<int64_t>(s->height) - 1 - y);
    const int64_t lastRow = static_cast<int64_t>(height) - 1;
    const int64_t keyBytes = keyed ? 3 : 0;
    if (firstColumn >= endColumn || lowRow > highRow) {
        d.skip(rowsBytes(height, rowBytes) - keyBytes);
        return;
    }
    auto linePointer = [&](int64_t r, int64_t c) {
        return s->pixels + (static_cast<size_t>(s->height - 1 - (y + r)) * static_cast<size_t>(s->stride) +
                            static_cast<size_t>(x + c)) * 3;
    };
    // Rows stored before the first one that lands (they fall below the surface).
    d.skip(rowsBytes(lastRow - highRow, rowBytes) - (highRow < lastRow ? keyBytes : 0));
    uint8_t row[3 * 1024];
    for (int64_t r = highRow; r >= lowRow; --r) {
        const int64_t startColumn = (keyed && r == lastRow) ? 1 : 0;
        const int64_t from = std::max(firstColumn, startColumn);
        if (d.ended) {
            // Everything left reads as 255: white, which the keyed variant
            // leaves out when the key itself is white.
            if (keyed && key[0] == 0xFF && key[1] == 0xFF && key[2] == 0xFF) {
                return;
            }
            for (int64_t rr = r; rr >= lowRow; --rr) {
                const int64_t c0 = (keyed && rr == lastRow) ? std::max<int64_t>(firstColumn, 1) : firstColumn;
                if (c0 < endColumn) {
                    std::memset(linePointer(rr, c0), 0xFF, static_cast<size_t>(endColumn - c0) * 3);
                }
            }
            return;
        }
        d.skip((from - startColumn) * 3);
        uint8_t* line = linePointer(r, from);
        for (int64_t c = from; c < endColumn;) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(endColumn - c, 1024));
            if (!keyed) {
                // Stored blue, green, red: the surface's own byte order.
                d.read(line, n * 3);
            } else {
                d.read(row, n * 3);
                for (int32_t i = 0; i < n; ++i) {
                    const uint8_t* p = row + i * 3;
                    if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) {
                        continue;
                    }
                    uint8_t* q = line + i * 3;
                    q[0] = p[2];
                    q[1] = p[1];
                    q[2] = p[0];
                }
            }
            line += static_cast<size_t>(n) * 3;
            c += n;
        }
        d.skip((columns - std::max(endColumn, from)) * 3 + padding);
        d.checkEnded();
    }
    // Rows stored after the last one that lands (they fall above the surface).
    d.skip(rowsBytes(lowRow, rowBytes));
}

int load(Surface* surface, int32_t x, int32_t y, MemberStream* stream, bool keyed) {
    if (stream == nullptr) {
        return 0;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!readHeader(stream, &width, &height)) {
        return 0;
    }
    if (height <= 0) {
        return 1;
    }
    Decoder d{surface, stream};
    uint8_t key[3] = {0, 0, 0};
    if (keyed) {
        // The key is read before the rows, whatever the width says.
        d.read(key, 3);
    }
    if (width <= 0 || surface == nullptr) {
        // Nothing to draw; the stored bytes are still taken.
        const int64_t columns = std::max<int32_t>(width, 0);
        const int64_t total = rowsBytes(height, columns * 3 + rowPadding(width));
        d.skip(width > 0 ? total - (keyed ? 3 : 0) : total);
        return 1;
    }
    drawRows(d, x, y, width, height, keyed, key);
    return 1;
}

} // namespace

int bitmapLoad(Surface* surface, int32_t x, int32_t y, MemberStream* stream) {
    return load(surface, x, y, stream, false);
}

int bitmapLoadKeyed(Surface* surface, int32_t x, int32_t y, MemberStream* stream) {
    return load(surface, x, y, stream, true);
}
