#pragma once
// Draws a 24-bit bitmap member, read from a stream whose member is open, onto
// a surface. The keyed variant leaves out the colour of the first stored pixel
// and takes a pixel's first stored byte as red.

#include "archive/member_stream.h"
#include "graphics/surface.h"

// 1 when drawn, 0 when the stream is missing or the picture is not "BM".
int bitmapLoad(Surface* surface, int32_t x, int32_t y, MemberStream* stream);
int bitmapLoadKeyed(Surface* surface, int32_t x, int32_t y, MemberStream* stream);
