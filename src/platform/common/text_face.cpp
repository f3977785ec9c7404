// The shared part of a rasteriser's faces and the font handle (see text_face.h).
#include "platform/common/text_face.h"
#include "platform/common/text_mask.h"
#include "platform/common/text_raster.h"

namespace {

// A length below 0: up to the NUL.
std::string lineOf(const char* text, int32_t length) {
    return length >= 0 ? std::string(text, static_cast<size_t>(length)) : std::string(text);
}

} // namespace

// Counts the new font on the face, so that textFacesCloseUnused leaves the face open; `face` must
// not be null.
PlatformFont* textFontOver(TextFace* face) {
    ++face->references;
    PlatformFont* font = new PlatformFont;
    font->face = face;
    return font;
}

void textFontRelease(PlatformFont* font, bool facesGone) {
    if (font == nullptr) {
        return;
    }
    // Once the faces are gone, `font->face` points at freed memory, so the count is left alone and
    // only the handle is deleted.
    if (font->face != nullptr && !facesGone) {
        // Reaching 0 closes nothing here; textFacesCloseUnused does that later.
        --font->face->references;
    }
    delete font;
}

TextFace* textFontFace(const PlatformFont* font) { return font != nullptr ? font->face : nullptr; }

int32_t textFontCellHeight(const PlatformFont* font) {
    const TextFace* face = textFontFace(font);
    return face != nullptr ? face->cellHeight : 0;
}

bool textFontSyntheticBold(const PlatformFont* font) {
    const TextFace* face = textFontFace(font);
    return face != nullptr && face->syntheticBold;
}

int32_t textFontBaseline(const PlatformFont* font) {
    const TextFace* face = textFontFace(font);
    return face != nullptr ? face->baseline : 0;
}

void platformFontDestroy(PlatformFont* font) { textFontRelease(font, textRasterGone()); }

int32_t platformTextWidth(PlatformFont* font, const char* text, int32_t length) {
    TextFace* face = textFontFace(font);
    if (textRasterGone() || face == nullptr || text == nullptr) {
        return 0;
    }
    // The callback runs only when these bytes are not in the width cache. On the SDL2_ttf grid,
    // "abc" in a 20-pixel cell gives 3 x 10 = 30.
    return textWidthCached(&face->widths, lineOf(text, length),
                           [face](const std::string& line) { return textFaceMeasure(face, line); });
}

int platformTextRender(PlatformFont* font, const char* text, int32_t length, PlatformTextMask* mask) {
    // A null face here skips both the drawing and the height lookup below, and the null line then
    // makes textMaskFromTextLine return 0.
    TextFace* face = textRasterGone() || text == nullptr ? nullptr : textFontFace(font);
    const TextLine* line = face != nullptr && mask != nullptr ? textFaceRender(face, lineOf(text, length)) : nullptr;
    return textMaskFromTextLine(line, face != nullptr ? face->cellHeight : 0, mask);
}
