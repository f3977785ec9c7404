#pragma once
// What every rasteriser's face has the same (common/text_raster.cpp on
// SDL2_ttf, win32/win32_text.cpp on GDI): one face opened at one cell height
// and style, shared by every font that asks for it, with its rendered lines
// and measured widths; and the game's font handle over it. A rasteriser's
// own face carries this as its base, beside its system's handles.

#include "platform/common/text_line_cache.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstring>
#include <string>

struct TextFace {
    int32_t cellHeight = 0;
    int32_t baseline = 0; // the cell row the baseline is on
    bool syntheticBold = false;
    int32_t references = 0; // fonts handed out over it
    TextLineCache lines;
    TextWidthCache widths;
};

struct PlatformFont {
    TextFace* face = nullptr;
};

// What each rasteriser lends the shared font calls (platformFontDestroy,
// platformTextWidth, platformTextRender, written once in text_face.cpp):
// whether its faces are gone (the process is ending), the width of a line
// of CP932 bytes on its grid, and the line drawn (null when it cannot be).
bool textRasterGone();
int32_t textFaceMeasure(TextFace* face, const std::string& line);
const TextLine* textFaceRender(TextFace* face, const std::string& line);

// A new font over `face`, which it keeps open.
PlatformFont* textFontOver(TextFace* face);
// Lets the font go; the face stays open for the next font of its size
// (scenes make and drop their fonts on every open and close). Once the
// rasteriser has ended, the faces are gone and are not touched.
void textFontRelease(PlatformFont* font, bool facesGone);
// The face of a usable font, or null.
TextFace* textFontFace(const PlatformFont* font);

// Closes (with `close`) and forgets the faces of `faces`, a map to owning
// pointers, that no font holds any more; the others stay.
template <typename Faces, typename Close>
void textFacesCloseUnused(Faces& faces, Close close) {
    for (auto it = faces.begin(); it != faces.end();) {
        if (it->second->references <= 0) {
            close(*it->second);
            it = faces.erase(it);
        } else {
            ++it;
        }
    }
}
