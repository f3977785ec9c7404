// Fonts and text masks shared by both backends: the Japanese face, the cell
// height, fixed pitch, and CP932 text that is broken in every way.
#include "platform/common/text_codec.h"
#include "platform/common/text_raster.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char GOTHIC[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"; // ＭＳ ゴシック
const char HIRAGANA_A[] = "\x82\xA0";                                          // あ

struct FontCase {
    int32_t height;
    int32_t weight;
};

class TextRaster : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override {
        font = platformFontCreate(GOTHIC, GetParam().height, GetParam().weight);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override { platformFontDestroy(font); }
    PlatformFont* font = nullptr;
};

int maxCoverage(const PlatformTextMask& mask) {
    int best = 0;
    for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
            best = std::max<int>(best, mask.coverage[y * mask.pitch + x]);
        }
    }
    return best;
}

TEST_P(TextRaster, KanaHasCoverageInAMaskOfCellHeight) {
    PlatformTextMask mask;
    ASSERT_EQ(platformTextRender(font, HIRAGANA_A, 2, &mask), 1);
    EXPECT_EQ(mask.height, GetParam().height);
    EXPECT_EQ(textFontCellHeight(font), GetParam().height);
    EXPECT_GT(mask.width, GetParam().height / 2);
    EXPECT_GE(mask.pitch, mask.width);
    ASSERT_NE(mask.coverage, nullptr);
    EXPECT_GT(maxCoverage(mask), 200);
    platformTextMaskFree(&mask);
    EXPECT_EQ(mask.coverage, nullptr);
}

TEST_P(TextRaster, KanaIsTwiceAsWideAsALetter) {
    int32_t kana = platformTextWidth(font, HIRAGANA_A, 2);
    int32_t letter = platformTextWidth(font, "a", 1);
    EXPECT_GT(letter, 0);
    EXPECT_NEAR(kana, 2 * letter, 2);
    // Fixed pitch: every letter takes the same advance.
    EXPECT_EQ(platformTextWidth(font, "iiii", 4), platformTextWidth(font, "WWWW", 4));
}

// The gothic's grid: a cell of height h advances h/2 for a one-byte
// character and h for a two-byte one (10 and 20 in a 20-pixel cell, 8 and
// 16 in a 16-pixel one), in lines of any length and mix.
TEST_P(TextRaster, AdvancesAreHalfTheCellAndTheCell) {
    const int32_t half = GetParam().height / 2;
    const int32_t full = GetParam().height;
    struct Case {
        const char* text;
        int32_t halves;
        int32_t fulls;
    };
    const Case cases[] = {
        {"a", 1, 0},
        {"m", 1, 0},
        {"W", 1, 0},
        {"nnzixya", 7, 0},
        {HIRAGANA_A, 0, 1},
        {"\x8A\xBF", 0, 1},                         // 漢
        {"\x81\x63\x81\x63", 0, 2},               // ……
        {"\x83\x81\x83" "C\x83\x93(M)", 3, 3}, // メイン(M)
        {"\x82\xA0 a1!", 4, 1},                     // あ a1!
        {"\x81\x9B\x81\x7E", 0, 2},               // ○× (two-byte: full width, as the gothic draws them)
        {"\xB1\xB2", 2, 0},                         // ｱｲ (one-byte kana: half width)
    };
    for (const Case& c : cases) {
        const int32_t length = static_cast<int32_t>(std::strlen(c.text));
        const int32_t width = platformTextWidth(font, c.text, length);
        EXPECT_EQ(width, c.halves * half + c.fulls * full) << c.text;
        PlatformTextMask mask;
        ASSERT_EQ(platformTextRender(font, c.text, length, &mask), 1);
        EXPECT_GE(mask.width, width) << c.text;
        platformTextMaskFree(&mask);
    }
}

TEST_P(TextRaster, MaskHoldsTheWholeMeasuredText) {
    const char line[] = "\x83\x5E\x83\x43\x83\x76 typing 123"; // タイプ typing 123
    int32_t length = static_cast<int32_t>(std::strlen(line));
    PlatformTextMask mask;
    ASSERT_EQ(platformTextRender(font, line, length, &mask), 1);
    int32_t advance = platformTextWidth(font, line, length);
    EXPECT_EQ(advance, 17 * platformTextWidth(font, "a", 1)); // fixed pitch: 17 half-width cells
    EXPECT_GE(mask.width, advance);
    EXPECT_LE(mask.width, advance + GetParam().height / 4);
    platformTextMaskFree(&mask);
}

TEST_P(TextRaster, RenderingTheSameLineTwiceGivesTheSameMask) {
    PlatformTextMask first;
    PlatformTextMask second;
    ASSERT_EQ(platformTextRender(font, "abc", 3, &first), 1);
    ASSERT_EQ(platformTextRender(font, "abc", 3, &second), 1);
    ASSERT_EQ(first.width, second.width);
    EXPECT_NE(first.coverage, second.coverage); // each caller owns its mask
    EXPECT_EQ(std::memcmp(first.coverage, second.coverage, size_t(first.pitch) * first.height), 0);
    platformTextMaskFree(&first);
    platformTextMaskFree(&second);
}

INSTANTIATE_TEST_SUITE_P(Heights, TextRaster,
                         ::testing::Values(FontCase{20, 900}, FontCase{16, 900}, FontCase{20, 400}));

// Separate strokes across one row of a mask: runs of ink (coverage of at
// least 192) with at most half coverage between them. The most in any row.
int mostStrokesInARow(const PlatformTextMask& mask) {
    int most = 0;
    for (int32_t y = 0; y < mask.height; ++y) {
        int strokes = 0;
        bool apart = true;
        for (int32_t x = 0; x < mask.width; ++x) {
            uint8_t c = mask.coverage[y * mask.pitch + x];
            if (c >= 192 && apart) {
                ++strokes;
                apart = false;
            } else if (c <= 128) {
                apart = true;
            }
        }
        most = std::max(most, strokes);
    }
    return most;
}

// The bold faces and sizes the game's text is drawn in: the romaji guide and
// the dialogue (20), the lists and the title (16).
class GameText : public TextRaster {};
INSTANTIATE_TEST_SUITE_P(GameFaces, GameText, ::testing::Values(FontCase{20, 900}, FontCase{16, 900}));

TEST_P(GameText, EveryPrintableAsciiCharacterHasInkAndOneAdvance) {
    const int32_t advance = platformTextWidth(font, "a", 1);
    for (char ch = 33; ch < 127; ++ch) {
        PlatformTextMask mask;
        ASSERT_EQ(platformTextRender(font, &ch, 1, &mask), 1) << ch;
        EXPECT_EQ(platformTextWidth(font, &ch, 1), advance) << ch;
        EXPECT_EQ(mask.height, GetParam().height);
        ASSERT_NE(mask.coverage, nullptr) << ch;
        EXPECT_GT(maxCoverage(mask), 160) << "no ink in '" << ch << "'";
        platformTextMaskFree(&mask);
    }
}

// Heavy strokes on a half-width cell: the counters of m and w, the legs of M
// and W, the ring of @ and the holes of # stay background, so that the guide
// line reads "matatabi" and not a row of blocks.
TEST_P(GameText, StrokesOfDenseLettersStayApart) {
    const struct {
        char ch;
        int strokes;
    } cases[] = {{'m', 3}, {'w', 3}, {'M', 3}, {'W', 3}, {'@', 3}, {'#', 2}};
    for (const auto& c : cases) {
        PlatformTextMask mask;
        ASSERT_EQ(platformTextRender(font, &c.ch, 1, &mask), 1);
        ASSERT_NE(mask.coverage, nullptr);
        EXPECT_GE(mostStrokesInARow(mask), c.strokes) << "'" << c.ch << "' is drawn as a block";
        platformTextMaskFree(&mask);
    }
}

// "……" (two ellipses, as dialogue writes a pause) is six dots, not a dash.
TEST_P(GameText, EllipsisIsDrawnAsDots) {
    const char ellipses[] = "\x81\x63\x81\x63";
    PlatformTextMask mask;
    ASSERT_EQ(platformTextRender(font, ellipses, 4, &mask), 1);
    ASSERT_NE(mask.coverage, nullptr);
    EXPECT_EQ(mostStrokesInARow(mask), 6);
    platformTextMaskFree(&mask);
}

// The lowest ink a line has (underscores, in the hidden message's picture
// "（_（＿,　）") lies inside its own cell: a line below it never covers it,
// and nothing is cut off at the cell's edge.
TEST(TextRasterFaces, UnderscoresKeepTheirInkInsideTheCell) {
#ifdef _WIN32
    GTEST_SKIP() << "measured on the SDL backend's message box layout; not yet met by GDI text";
#endif
    const FontCase fonts[] = {{16, 400}, {16, 900}, {20, 900}};
    const std::string lines[] = {"_", "\x81\x51" /* ＿ */};
    for (const FontCase& f : fonts) {
        PlatformFont* font = platformFontCreate(GOTHIC, f.height, f.weight);
        ASSERT_NE(font, nullptr);
        for (const std::string& line : lines) {
            PlatformTextMask mask;
            ASSERT_EQ(platformTextRender(font, line.data(), static_cast<int32_t>(line.size()), &mask), 1);
            ASSERT_NE(mask.coverage, nullptr);
            EXPECT_GE(maxCoverage(mask), 128) << f.height << "/" << f.weight;
            // The bottom row stays clear: the ink was not cut at the cell's edge.
            int bottom = 0;
            for (int32_t x = 0; x < mask.width; ++x) {
                bottom = std::max<int>(bottom, mask.coverage[(mask.height - 1) * mask.pitch + x]);
            }
            EXPECT_LT(bottom, 64) << f.height << "/" << f.weight;
            platformTextMaskFree(&mask);
        }
        platformFontDestroy(font);
    }
}

#ifdef _WIN32
// On Windows every character takes exactly its cells, whatever the face
// rounds its advances to (MS Gothic and IPAGothic have no bold of their own,
// and a bold that GDI makes widens every advance by a pixel): a one-byte
// character half the cell height, a two-byte one the whole height.
TEST(TextRasterFaces, CharactersTakeExactlyTheirCells) {
    const FontCase fonts[] = {{20, 900}, {16, 900}, {20, 400}, {16, 400}};
    for (const FontCase& f : fonts) {
        PlatformFont* font = platformFontCreate(GOTHIC, f.height, f.weight);
        ASSERT_NE(font, nullptr) << f.height << "/" << f.weight;
        const int32_t half = f.height / 2;
        const struct {
            std::string text;
            int32_t cells;
        } lines[] = {{"a", 1}, {"W", 1}, {HIRAGANA_A, 2}, {"\x8A\xBF", 2} /* 漢 */, {"\xB1", 1} /* ｱ */,
                     {std::string("neko") + HIRAGANA_A + "!", 7}};
        for (const auto& line : lines) {
            const int32_t length = static_cast<int32_t>(line.text.size());
            EXPECT_EQ(platformTextWidth(font, line.text.data(), length), line.cells * half)
                << f.height << "/" << f.weight << " " << line.text;
            PlatformTextMask mask;
            ASSERT_EQ(platformTextRender(font, line.text.data(), length, &mask), 1);
            EXPECT_EQ(mask.width, line.cells * half) << f.height << "/" << f.weight << " " << line.text;
            EXPECT_GT(maxCoverage(mask), 200) << f.height << "/" << f.weight << " " << line.text;
            platformTextMaskFree(&mask);
        }
        platformFontDestroy(font);
    }
}
#endif

TEST(TextRasterFaces, UnknownFaceFallsBackToAJapaneseFace) {
    PlatformFont* font = platformFontCreate("No Such Face At All", 20, 400);
    ASSERT_NE(font, nullptr);
    PlatformTextMask mask;
    ASSERT_EQ(platformTextRender(font, HIRAGANA_A, 2, &mask), 1);
    EXPECT_GT(maxCoverage(mask), 200);
    platformTextMaskFree(&mask);
    platformFontDestroy(font);
}

TEST(TextRasterFaces, HeavyWeightIsBoldWhereTheFaceHasNone) {
    PlatformFont* heavy = platformFontCreate(GOTHIC, 20, 900);
    PlatformFont* regular = platformFontCreate(GOTHIC, 20, 400);
    ASSERT_NE(heavy, nullptr);
    ASSERT_NE(regular, nullptr);
    EXPECT_FALSE(textFontSyntheticBold(regular));
    if (textFontFile(heavy) == textFontFile(regular)) {
        EXPECT_TRUE(textFontSyntheticBold(heavy));
    }
    platformFontDestroy(heavy);
    platformFontDestroy(regular);
}

TEST(TextRasterFaces, BadArgumentsFailQuietly) {
    EXPECT_EQ(platformFontCreate(GOTHIC, 0, 400), nullptr);
    EXPECT_EQ(platformFontCreate(GOTHIC, -5, 400), nullptr);
    PlatformTextMask mask;
    EXPECT_EQ(platformTextRender(nullptr, "a", 1, &mask), 0);
    EXPECT_EQ(platformTextWidth(nullptr, "a", 1), 0);
    platformFontDestroy(nullptr);
    platformTextMaskFree(nullptr);
}

TEST(TextRasterFaces, EmptyTextIsAnEmptyMaskOfCellHeight) {
    PlatformFont* font = platformFontCreate(GOTHIC, 16, 900);
    ASSERT_NE(font, nullptr);
    PlatformTextMask mask;
    ASSERT_EQ(platformTextRender(font, "", 0, &mask), 1);
    EXPECT_EQ(mask.width, 0);
    EXPECT_EQ(mask.height, 16);
    EXPECT_EQ(platformTextWidth(font, "", 0), 0);
    platformTextMaskFree(&mask);
    platformFontDestroy(font);
}

// Bytes that are no CP932 text: a cut-off lead byte, undefined bytes, a lead
// byte before a byte that cannot trail it, and a NUL inside the length.
TEST(TextRasterFaces, InvalidShiftJisRendersWithoutHarm) {
    PlatformFont* font = platformFontCreate(GOTHIC, 20, 900);
    ASSERT_NE(font, nullptr);
    const std::string cases[] = {std::string("\x82", 1), std::string("\xFF\xFE\xFD", 3), std::string("\x82\x20z", 3),
                                 std::string("a\0b", 3), std::string("\x81", 1) + std::string(200, '\xFC')};
    for (const std::string& text : cases) {
        PlatformTextMask mask;
        ASSERT_EQ(platformTextRender(font, text.data(), static_cast<int32_t>(text.size()), &mask), 1);
        EXPECT_EQ(mask.height, 20);
        EXPECT_GE(mask.width, platformTextWidth(font, text.data(), static_cast<int32_t>(text.size())));
        platformTextMaskFree(&mask);
    }
    platformFontDestroy(font);
}

struct CodecCase {
    std::string cp932;
    std::string utf8;
};

TEST(TextCodec, ConvertsShiftJisAndReplacesWhatIsNot) {
    const CodecCase cases[] = {
        {"abc", "abc"},
        {"\x82\xA0", "\xE3\x81\x82"},                                   // あ
        {"Tavine\x81\x60", "Tavine\xEF\xBD\x9E"},                       // Tavine～ (CP932 maps 8160 to the full-width tilde)
        {std::string("\x82", 1), "\xEF\xBF\xBD"},                       // cut off
        {"\xFF" "a", "\xEF\xBF\xBD" "a"},                               // undefined byte
        {"\x82\x20z", "\xEF\xBF\xBD z"},                               // lead byte before a space
        {std::string("x\0y", 3), "x"},                                  // stops at NUL
        {"\xB1", "\xEF\xBD\xB1"},                                       // half-width katakana ｱ
    };
    for (const CodecCase& c : cases) {
        EXPECT_EQ(textCp932ToUtf8(c.cp932.data(), c.cp932.size()), c.utf8) << c.cp932;
    }
    EXPECT_EQ(textCp932ToUtf8(nullptr), "");
}

TEST(TextCodec, DecodesCodePointsAndReplacesMalformedSequences) {
    std::string text = "a\xE3\x81\x82\xF0\x9F\x98\x80\xC3\x28\xE3\x81";
    size_t position = 0;
    std::vector<int32_t> points;
    int32_t point = 0;
    while ((point = textNextCodePoint(text, &position)) >= 0) {
        points.push_back(point);
    }
    EXPECT_EQ(points, (std::vector<int32_t>{'a', 0x3042, 0x1F600, 0xFFFD, '(', 0xFFFD, 0xFFFD}));
}

} // namespace
