// The shared part of a rasteriser's faces and the font handle (see text_face.h).
#include "platform/common/text_face.h"
#include "platform/common/text_raster.h"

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
    if (font->face != nullptr && !facesGone) {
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
