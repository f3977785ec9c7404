#pragma once
// Between the text rasteriser and the backends: what the SDL backend needs to
// lay out its own menus and message boxes in the game's font.

#include "platform/platform.h"

#include <string>

// Text that is not the game's own (a folder's name as the system gives it),
// as UTF-8: its advance width, and its mask (free it with platformTextMaskFree).
int32_t textWidthUtf8(PlatformFont* font, const std::string& utf8);
int textRenderUtf8(PlatformFont* font, const std::string& utf8, PlatformTextMask* mask);
// Cell height of a font in pixels (the height of every mask it renders).
int32_t textFontCellHeight(const PlatformFont* font);
// The cell row a font's baseline is on (an underline goes just below it).
int32_t textFontBaseline(const PlatformFont* font);
// The font file chosen for a font (for diagnostics and tests).
std::string textFontFile(const PlatformFont* font);
// Whether bold is synthesised for this font.
bool textFontSyntheticBold(const PlatformFont* font);
// Closes every cached face; fonts still alive stay usable until destroyed.
void textRasterShutdown();
// fontconfig was started elsewhere in the process (a warm-up at start): it
// is ended with the rasteriser's own at the process's end.
void textRasterAdoptFontconfig();
