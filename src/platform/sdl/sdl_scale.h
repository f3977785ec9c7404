#pragma once
// How the SDL backend lays its picture into a window or a display larger
// than the picture: aspect kept and centred; a whole-number scale, crisp
// (each pixel repeated), when it fills the area nearly as well as the best
// fit does; otherwise the best fit, smoothly (bilinear). No SDL here, so
// the rule and the pixels can be checked without a display.

#include <cstdint>
#include <vector>

struct SdlScale {
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    // Where the picture lies in the area.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t factor = 0; // the whole-number scale, 0 when scaled smoothly
    // Smooth: for each target column and row, the first source pixel and the
    // weight (0..255, in 256ths) of the one after it.
    std::vector<int32_t> columnFrom;
    std::vector<uint16_t> columnWeight;
    std::vector<int32_t> rowFrom;
    std::vector<uint16_t> rowWeight;
};

// A whole-number scale is taken while it reaches at least this share of the
// best fit: 2x on a 1920 x 1080 display (0.89 of 2.25x), not 1x on 1366 x 768.
constexpr double SDL_SCALE_WHOLE_SHARE = 0.85;

// Lays a picture of the source's size into the area (both at least 1 x 1).
void scalePrepare(SdlScale* scale, int32_t sourceWidth, int32_t sourceHeight, int32_t areaWidth, int32_t areaHeight);
// The area rows (inclusive) that show source rows first..last; false when none.
bool scaleTargetRows(const SdlScale& scale, int32_t first, int32_t last, int32_t* targetFirst, int32_t* targetLast);
// Draws area rows targetFirst..targetLast of the picture (the part of them
// that the picture covers) from `source` (pitches in pixels, 0xXXRRGGBB).
void scaleDraw(const SdlScale& scale, const uint32_t* source, int32_t sourcePitch, uint32_t* area, int32_t areaPitch,
               int32_t targetFirst, int32_t targetLast);
