// Bitmap decoding: row order and padding, placement, the keyed variant's
// colour order and key, short and corrupt members, and the exact number of
// bytes taken from the stream.

#include "graphics/bitmap.h"

#include "archive/member_stream.h"
#include "graphics/surface.h"
#include "platform/headless/headless.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Pixel = std::array<uint8_t, 3>; // in file order

// A 24-bit bitmap: `pixel(c, r)` gives the stored bytes of picture column c,
// picture row r (0 is the top row). Rows are stored bottom-up with padding.
std::string bitmapBytes(int32_t width, int32_t height, const std::function<Pixel(int32_t, int32_t)>& pixel,
                        uint8_t padByte = 0xEE) {
    std::string b = "BM";
    // Twelve zero bytes complete the 14-byte file header, so its size and pixel-offset fields hold
    // 0. The tests still expect a picture from such data, which means a loader may not depend on
    // those two fields.
    b.append(12, '\0');
    // Little-endian, lowest byte first: 640 becomes 80 02 00 00. The unsigned cast keeps the shift
    // well defined for negative values.
    auto put32 = [&b](int32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
        }
    };
    // After this 4-byte value the width lands at offset 18 and the height at offset 22. Later
    // tests overwrite those bytes in place, so the order and size of the fields before them must
    // not change.
    put32(40);
    put32(width);
    put32(height);
    // One plane and 24 bits per pixel, as two 16-bit values. The explicit length is needed because
    // the literal contains zero bytes; without it append would stop after the first byte.
    b.append("\x01\x00\x18\x00", 4);
    b.append(24, '\0');
    // Width 5 gives 15 bytes, 15 % 4 = 3, so 1 byte of padding. The outer % 4 matters when the row
    // is already a multiple of four: width 4 gives 4 - 0 = 4, which must become 0.
    const int32_t padding = (4 - (width * 3) % 4) % 4;
    for (int32_t r = height - 1; r >= 0; --r) {
        for (int32_t c = 0; c < width; ++c) {
            const Pixel p = pixel(c, r);
            b.append(reinterpret_cast<const char*>(p.data()), 3);
        }
        b.append(static_cast<size_t>(padding), static_cast<char>(padByte));
    }
    return b;
}

// The first byte follows the column, the second the row and the third both, so a picture shifted
// by one column or row no longer matches. The casts wrap modulo 256: column 314 gives 1571, stored
// as 35.
Pixel patternPixel(int32_t c, int32_t r) {
    return {static_cast<uint8_t>(c * 5 + 1), static_cast<uint8_t>(r * 3 + 2), static_cast<uint8_t>(c + r + 7)};
}

// Lets unique_ptr release a surface through surfaceDestroy, also when a failed ASSERT leaves the
// test early.
struct SurfaceDeleter {
    void operator()(Surface* s) const { surfaceDestroy(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

// Holds the one stream a test works with. TearDown destroys it before the TempDir member goes
// away, since gtest calls TearDown ahead of the fixture's destructor.
struct BitmapTest : ::testing::Test {
    TempDir dir;
    MemberStream* stream = nullptr;

    void SetUp() override { headlessReset(); }
    void TearDown() override { streamDestroy(stream); }

    // Opens a member holding `bytes` (gzip-compressed in an archive "ga").
    MemberStream* open(const std::string& bytes) {
        // A test may call open repeatedly. The old stream is released before the archive of the
        // same name is rewritten, and a pointer kept from an earlier call is dead afterwards. The
        // first call passes the initial null.
        streamDestroy(stream);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns a pointer.
        EXPECT_TRUE(writeArchive("ga", {{"p.bgz", bytes}}));
        stream = streamCreate("ga");
        EXPECT_NE(stream, nullptr);
        EXPECT_EQ(streamOpenMember(stream, "p.bgz"), 1);
        return stream;
    }
};

// Channels stay int32_t so that the -1 reported for a point outside the surface cannot be mistaken
// for a colour value of 255.
std::array<int32_t, 3> rgb(const Surface* s, int32_t x, int32_t y) {
    return {surfaceGetChannel(s, x, y, 'r'), surfaceGetChannel(s, x, y, 'g'), surfaceGetChannel(s, x, y, 'b')};
}

// Two marker bytes follow the picture. If the loader took one byte too few or too many, the reads
// after it would not return 5A and then 3C.
TEST_F(BitmapTest, RowPaddingByWidthAndExactByteCount) {
    struct Case {
        int32_t width;
        // Widths 1 to 4 go through the four possible paddings. The larger ones follow the same
        // rule: 315 * 3 = 945 leaves 1 over a multiple of four, so 3 bytes are added.
        int32_t padding;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 1}, {315, 3}, {640, 0}};
    for (const Case& c : cases) {
        for (bool keyed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "width " << c.width << (keyed ? " keyed" : ""));
            const int32_t height = 3;
            std::string bytes = bitmapBytes(c.width, height, patternPixel);
            // Checks the builder itself before the loader is judged by it. Width 5 gives 54 + 3 *
            // (15 + 1) = 102 bytes.
            ASSERT_EQ(bytes.size(), 54u + size_t(height) * (3 * c.width + c.padding));
            bytes += "\x5A\x3C"; // what follows the picture in the member
            open(bytes);
            SurfacePtr s(surfaceCreate(640, 480));
            // Both loaders share a signature, so the conditional picks a function and the same
            // arguments serve either one.
            EXPECT_EQ((keyed ? bitmapLoadKeyed : bitmapLoad)(s.get(), 0, 0, stream), 1);
            EXPECT_EQ(streamReadByte(stream), 0x5A);
            EXPECT_EQ(streamReadByte(stream), 0x3C);
            // Padding bytes never show as pixels: the last column is the picture's.
            const Pixel p = patternPixel(c.width - 1, 0);
            // The plain loader reads the stored bytes as blue, green, red, hence the reversed
            // order; the keyed one takes them as they stand. The pixel checked cannot be the key:
            // its second byte is 2, while that of the first stored pixel, in row 2, is 8.
            const std::array<int32_t, 3> want =
                keyed ? std::array<int32_t, 3>{p[0], p[1], p[2]} : std::array<int32_t, 3>{p[2], p[1], p[0]};
            EXPECT_EQ(rgb(s.get(), c.width - 1, 0), want);
        }
    }
}

TEST_F(BitmapTest, PictureLandsWithItsTopLeftAtTheGivenPoint) {
    open(bitmapBytes(200, 40, patternPixel));
    SurfacePtr s(surfaceCreate(640, 480));
    // A new surface is black, so a white ground makes stray black writes outside the picture
    // visible too.
    surfaceFillRect(s.get(), 0, 0, 640, 480, 255, 255, 255);
    ASSERT_EQ(bitmapLoad(s.get(), 75, 50, stream), 1);
    // The first stored pixel is the bottom-left one, the last the top-right one.
    const Pixel first = patternPixel(0, 39);
    // Column 0 of row 39 belongs at (75, 50 + 39) = (75, 89), and column 199 of row 0 at (75 +
    // 199, 50) = (274, 50).
    const Pixel last = patternPixel(199, 0);
    EXPECT_EQ(rgb(s.get(), 75, 89), (std::array<int32_t, 3>{first[2], first[1], first[0]}));
    EXPECT_EQ(rgb(s.get(), 274, 50), (std::array<int32_t, 3>{last[2], last[1], last[0]}));
    // Scans the whole surface, not just the picture, to catch writes beyond its edges. ASSERT
    // stops at the first wrong pixel instead of reporting up to 307200 of them.
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const bool inside = x >= 75 && x < 275 && y >= 50 && y < 90;
            if (inside) {
                const Pixel p = patternPixel(x - 75, y - 50);
                ASSERT_EQ(rgb(s.get(), x, y), (std::array<int32_t, 3>{p[2], p[1], p[0]})) << x << "," << y;
            } else {
                ASSERT_EQ(rgb(s.get(), x, y), (std::array<int32_t, 3>{255, 255, 255})) << x << "," << y;
            }
        }
    }
}

TEST_F(BitmapTest, KeyedTakesTheFirstStoredByteAsRed) {
    auto onePixel = [](int32_t, int32_t) { return Pixel{10, 20, 30}; };
    // A 2 x 1 picture: the first pixel is the key, the second is drawn.
    std::string bytes = bitmapBytes(2, 1, [](int32_t c, int32_t) { return c == 0 ? Pixel{1, 1, 1} : Pixel{10, 20, 30}; });
    open(bytes);
    SurfacePtr s(surfaceCreate(4, 4));
    ASSERT_EQ(bitmapLoadKeyed(s.get(), 0, 0, stream), 1);
    EXPECT_EQ(rgb(s.get(), 1, 0), (std::array<int32_t, 3>{10, 20, 30}));
    // The same three bytes through the plain loader come out reversed, as 30, 20, 10. Pixel (0, 0)
    // was still black, because the keyed load had left it out as the key.
    open(bitmapBytes(1, 1, onePixel));
    ASSERT_EQ(bitmapLoad(s.get(), 0, 0, stream), 1);
    EXPECT_EQ(rgb(s.get(), 0, 0), (std::array<int32_t, 3>{30, 20, 10}));
}

TEST_F(BitmapTest, KeyedLeavesOutTheKeyAndTheFirstStoredPixel) {
    const Pixel key{200, 100, 50};
    // 4 x 3: bottom-left is the key; some pixels equal the key, some differ in one byte.
    auto pixel = [&](int32_t c, int32_t r) -> Pixel {
        // Besides the first stored pixel, two more carry the key colour, one in each of the other
        // rows, so leaving out must work by colour and not just by position.
        if ((c == 0 && r == 2) || (c == 2 && r == 1) || (c == 3 && r == 0)) {
            return key;
        }
        // One step away from the key in the third byte, and below in the first. Both must be
        // drawn, which fails if the comparison looks at fewer than three bytes.
        if (c == 1 && r == 1) {
            return {200, 100, 51};
        }
        if (c == 1 && r == 0) {
            return {201, 100, 50};
        }
        // Within 4 x 3 the pattern's first byte is at most 16, so it cannot equal the key's 200 by
        // accident.
        return patternPixel(c, r);
    };
    open(bitmapBytes(4, 3, pixel));
    SurfacePtr s(surfaceCreate(10, 10));
    // No pixel of the picture has the colour 9, 8, 7, so finding it means the pixel was left out.
    surfaceFillRect(s.get(), 0, 0, 10, 10, 9, 8, 7);
    ASSERT_EQ(bitmapLoadKeyed(s.get(), 3, 4, stream), 1);
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << c << "," << r);
            const Pixel p = pixel(c, r);
            if (p == key) {
                EXPECT_EQ(rgb(s.get(), 3 + c, 4 + r), (std::array<int32_t, 3>{9, 8, 7}));
            } else {
                EXPECT_EQ(rgb(s.get(), 3 + c, 4 + r), (std::array<int32_t, 3>{p[0], p[1], p[2]}));
            }
        }
    }
    // The first stored pixel is never written, whatever the rest holds.
    open(bitmapBytes(3, 2, [](int32_t c, int32_t r) { return c == 0 && r == 1 ? Pixel{1, 2, 3} : Pixel{4, 5, 6}; }));
    // The surface still holds the previous picture; refilling it makes the left-out pixel
    // recognisable again.
    surfaceFillRect(s.get(), 0, 0, 10, 10, 9, 8, 7);
    ASSERT_EQ(bitmapLoadKeyed(s.get(), 0, 0, stream), 1);
    EXPECT_EQ(rgb(s.get(), 0, 1), (std::array<int32_t, 3>{9, 8, 7}));
    EXPECT_EQ(rgb(s.get(), 1, 1), (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_EQ(rgb(s.get(), 0, 0), (std::array<int32_t, 3>{4, 5, 6}));
}

TEST_F(BitmapTest, PixelsOffTheSurfaceAreDroppedAndTheRestDrawn) {
    // Placed at y = 83, the bottom 83 picture rows fall below the surface. They are stored first,
    // so the loader has to read past them before the first visible row arrives. The trailing Z
    // shows that nothing was left unread.
    open(bitmapBytes(640, 480, patternPixel) + "Z");
    SurfacePtr s(surfaceCreate(640, 480));
    ASSERT_EQ(bitmapLoad(s.get(), 0, 83, stream), 1);
    EXPECT_EQ(streamReadByte(stream), 'Z');
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; x += 7) {
            if (y < 83) {
                ASSERT_EQ(rgb(s.get(), x, y), (std::array<int32_t, 3>{0, 0, 0}));
            } else {
                const Pixel p = patternPixel(x, y - 83); // rows 0..396 of the picture
                ASSERT_EQ(rgb(s.get(), x, y), (std::array<int32_t, 3>{p[2], p[1], p[0]})) << x << "," << y;
            }
        }
    }
    // Off every side at once, both variants.
    for (bool keyed : {false, true}) {
        open(bitmapBytes(30, 20, patternPixel) + "Z");
        SurfacePtr t(surfaceCreate(10, 10));
        // The 10 x 10 surface sees picture columns 12 to 21 and rows 5 to 14, so the picture
        // sticks out on four sides. Its rows also carry 2 bytes of padding.
        ASSERT_EQ((keyed ? bitmapLoadKeyed : bitmapLoad)(t.get(), -12, -5, stream), 1);
        EXPECT_EQ(streamReadByte(stream), 'Z');
        const Pixel p = patternPixel(12 + 9, 5 + 9);
        EXPECT_EQ(rgb(t.get(), 9, 9),
                  keyed ? (std::array<int32_t, 3>{p[0], p[1], p[2]}) : (std::array<int32_t, 3>{p[2], p[1], p[0]}));
        // Here no pixel lands at all, yet the picture must still be read to its end and reported
        // as loaded.
        for (int32_t far : {-1000, 1000}) {
            open(bitmapBytes(30, 20, patternPixel) + "Z");
            ASSERT_EQ((keyed ? bitmapLoadKeyed : bitmapLoad)(t.get(), far, far, stream), 1);
            EXPECT_EQ(streamReadByte(stream), 'Z');
        }
    }
}

// One surface serves the whole series of failing calls, so the comparison at the end shows that
// none of them drew anything.
TEST_F(BitmapTest, MissingStreamOrNoBitmapGivesZero) {
    SurfacePtr s(surfaceCreate(8, 8));
    EXPECT_EQ(bitmapLoad(s.get(), 0, 0, nullptr), 0);
    EXPECT_EQ(bitmapLoadKeyed(s.get(), 0, 0, nullptr), 0);
    std::string notBm = bitmapBytes(2, 2, patternPixel);
    notBm[0] = 'P';
    open(notBm);
    EXPECT_EQ(bitmapLoad(s.get(), 0, 0, stream), 0);
    // The 54 header bytes stay consumed.
    EXPECT_EQ(streamReadByte(stream), patternPixel(0, 1)[0]);
    // A member that failed to open reads as empty: 255s are no "BM".
    ASSERT_EQ(streamOpenMember(stream, "nothing.bgz"), 0);
    EXPECT_EQ(bitmapLoadKeyed(s.get(), 0, 0, stream), 0);
    open("");
    EXPECT_EQ(bitmapLoad(s.get(), 0, 0, stream), 0);
    // Width 8 needs no spare columns, so 8 * 8 * 3 bytes are the complete store.
    std::vector<uint8_t> zeros(8 * 8 * 3, 0);
    EXPECT_EQ(std::memcmp(s->pixels, zeros.data(), zeros.size()), 0);
}

TEST_F(BitmapTest, TopDownBitmapDrawsNothing) {
    std::string bytes = bitmapBytes(2, 2, patternPixel);
    // Offsets 22 to 25 hold the height, lowest byte first: FE FF FF FF is -2. The result is still
    // 1, since the header itself is accepted and there are simply no rows to go through.
    bytes[22] = '\xFE';
    bytes[23] = bytes[24] = bytes[25] = '\xFF'; // height -2
    for (bool keyed : {false, true}) {
        open(bytes);
        SurfacePtr s(surfaceCreate(8, 8));
        EXPECT_EQ((keyed ? bitmapLoadKeyed : bitmapLoad)(s.get(), 0, 0, stream), 1);
        std::vector<uint8_t> zeros(8 * 8 * 3, 0);
        EXPECT_EQ(std::memcmp(s->pixels, zeros.data(), zeros.size()), 0);
    }
}

TEST_F(BitmapTest, ShortDataIsDrawnWhite) {
    // A 20 x 10 picture cut off in its fourth stored row (picture row 6).
    std::string full = bitmapBytes(20, 10, [](int32_t, int32_t) { return Pixel{10, 20, 30}; });
    // Rows are 60 bytes without padding, so the cut is at 54 + 180 + 21 + 1 = 256 bytes: three
    // full rows, seven pixels and a single byte.
    const size_t cut = 54 + 3 * 60 + 7 * 3 + 1; // one byte into pixel 7 of that row
    for (bool keyed : {false, true}) {
        SCOPED_TRACE(keyed);
        open(full.substr(0, cut));
        SurfacePtr s(surfaceCreate(30, 30));
        ASSERT_EQ((keyed ? bitmapLoadKeyed : bitmapLoad)(s.get(), 5, 5, stream), 1);
        const std::array<int32_t, 3> white{255, 255, 255};
        const std::array<int32_t, 3> colour = keyed ? std::array<int32_t, 3>{10, 20, 30} : std::array<int32_t, 3>{30, 20, 10};
        for (int32_t r = 0; r < 10; ++r) {
            for (int32_t c = 0; c < 20; ++c) {
                SCOPED_TRACE(testing::Message() << c << "," << r);
                // Turns the picture row into its place in the file: row 9 is stored first, and row
                // 6 is stored row 3, where the data ends.
                const int32_t storedRow = 9 - r;
                const bool present = storedRow < 3 || (storedRow == 3 && c < 7);
                if (keyed && present) {
                    // Every present pixel equals the key (the first one).
                    EXPECT_EQ(rgb(s.get(), 5 + c, 5 + r), (std::array<int32_t, 3>{0, 0, 0}));
                } else if (present) {
                    EXPECT_EQ(rgb(s.get(), 5 + c, 5 + r), colour);
                } else if (storedRow == 3 && c == 7) {
                    // Partly read: its first byte is real, the rest 255.
                    EXPECT_EQ(rgb(s.get(), 5 + c, 5 + r),
                              keyed ? (std::array<int32_t, 3>{10, 255, 255}) : (std::array<int32_t, 3>{255, 255, 10}));
                } else {
                    // Missing bytes read as 255. White differs from the key 10, 20, 30, so the
                    // keyed loader draws it as well.
                    EXPECT_EQ(rgb(s.get(), 5 + c, 5 + r), white);
                }
            }
        }
    }
    // With a white key the missing part is left out.
    open(bitmapBytes(4, 4, [](int32_t, int32_t) { return Pixel{255, 255, 255}; }).substr(0, 54 + 12 + 3));
    // The data held one full row and one pixel. The missing bytes come out as 255, 255, 255, equal
    // to the key, so the surface stays black.
    SurfacePtr s(surfaceCreate(8, 8));
    ASSERT_EQ(bitmapLoadKeyed(s.get(), 0, 0, stream), 1);
    std::vector<uint8_t> zeros(8 * 8 * 3, 0);
    EXPECT_EQ(std::memcmp(s->pixels, zeros.data(), zeros.size()), 0);
}

TEST_F(BitmapTest, HugeHeaderFinishesAndDrawsWhatLands) {
    // Rows without pixels take only their padding: none for widths whose
    // three bytes a pixel make a multiple of four.
    struct Case {
        int32_t width, height, x, y;
        // Whether the loader must reach the end of the member. It is false for widths INT32_MIN
        // and 0, which have neither pixels nor padding to read, so the bytes after the header
        // remain.
        bool takesAll;
    } cases[] = {
        {INT32_MAX, INT32_MAX, 0, 0, true},
        {INT32_MAX, INT32_MAX, -1000, -1000, true},
        {INT32_MAX, 2, 0, 0, true},
        {2, INT32_MAX, 0, 0, true},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, true},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, true},
        {-INT32_MAX, INT32_MAX, 0, 0, true},
        {INT32_MIN, INT32_MAX, 0, 0, false},
        {0, INT32_MAX, 0, 0, false},
    };
    // INT32_MAX squared is about 4.6e18 pixels, so a loop over them would not end in practice; the
    // work has to be bounded by the data and the surface. Sums such as x + width and products such
    // as width * 3 also exceed 32 bits here.
    for (const Case& c : cases) {
        for (bool keyed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y
                                            << (keyed ? " keyed" : ""));
            std::string bytes = bitmapBytes(2, 2, [](int32_t, int32_t) { return Pixel{1, 2, 3}; });
            for (int i = 0; i < 4; ++i) {
                // Overwrites width and height in an otherwise valid header, lowest byte first.
                // INT32_MIN becomes 00 00 00 80.
                bytes[18 + i] = static_cast<char>((static_cast<uint32_t>(c.width) >> (8 * i)) & 0xFF);
                bytes[22 + i] = static_cast<char>((static_cast<uint32_t>(c.height) >> (8 * i)) & 0xFF);
            }
            // A long tail makes the end-of-stream check below meaningful: reading just the real 2
            // x 2 picture would leave it unread.
            bytes += std::string(100000, '\x07');
            open(bytes);
            SurfacePtr s(surfaceCreate(640, 480));
            EXPECT_EQ((keyed ? bitmapLoadKeyed : bitmapLoad)(s.get(), c.x, c.y, stream), 1);
            EXPECT_EQ(streamAtEnd(stream), c.takesAll ? 1 : 0);
        }
    }
    // A picture far bigger than the surface, placed at its corner: the surface
    // is covered, and what the member did not hold is white.
    std::string bytes = bitmapBytes(2, 2, [](int32_t, int32_t) { return Pixel{1, 2, 3}; });
    // FF FF FF 7F is INT32_MAX, written to the width here and to the height below.
    bytes[18] = bytes[19] = bytes[20] = '\xFF';
    bytes[21] = '\x7F';
    bytes[22] = bytes[23] = bytes[24] = '\xFF';
    bytes[25] = '\x7F';
    open(bytes);
    SurfacePtr s(surfaceCreate(640, 480));
    // With this y the bottom picture row lands at INT32_MAX - 1 - (INT32_MAX - 480) = 479, the
    // last surface row.
    ASSERT_EQ(bitmapLoad(s.get(), 0, -(INT32_MAX - 480), stream), 1);
    // The 16 bytes that were present go to the left end of row 479. Steps of 31 stop at 465, so
    // the sampled points see white alone.
    for (int32_t y = 0; y < 480; y += 31) {
        for (int32_t x = 0; x < 640; x += 17) {
            ASSERT_EQ(rgb(s.get(), x, y), (std::array<int32_t, 3>{255, 255, 255})) << x << "," << y;
        }
    }
}

// Without a surface the loader still has to take 54 + 5 * 16 bytes, leaving Z as the next one.
TEST_F(BitmapTest, NullSurfaceStillTakesThePicture) {
    open(bitmapBytes(5, 5, patternPixel) + "Z");
    EXPECT_EQ(bitmapLoad(nullptr, 0, 0, stream), 1);
    EXPECT_EQ(streamReadByte(stream), 'Z');
}

} // namespace
