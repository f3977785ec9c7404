#pragma once
// Between the text rasterisers (common/text_raster.cpp on fontconfig and
// SDL2_ttf, win32/win32_text.cpp on GDI): a rendered line handed out as the
// caller's own coverage mask.

#include "platform/common/text_line_cache.h"
#include "platform/platform.h"

#include <cstdint>
#include <vector>

// Fills `mask` with a copy of a rendered line (width x height, top-down).
void textMaskFromLine(int32_t width, int32_t height, const std::vector<uint8_t>& coverage, PlatformTextMask* mask);

// Hands out a rendered line of `height` rows as the caller's mask: 1, or 0
// with an empty mask when there is no line (or no mask).
int textMaskFromTextLine(const TextLine* line, int32_t height, PlatformTextMask* mask);
