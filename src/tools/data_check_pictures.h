#pragma once
// Pictures as the data checker reads them: the bitmap format the game's
// decoder takes, whether a key colour is there to be found, and how readable
// white narration is over a background.

#include <cstdint>
#include <string>
#include <vector>

namespace datacheck {

struct PictureInfo {
    bool readable = false;
    std::string problem; // format problem, empty when the bitmap is sound
    int32_t width = 0;
    int32_t height = 0;
    bool keyElsewhereCopy = false;    // top-left colour found at another pixel
    bool keyElsewhereDecoder = false; // first stored colour found at another pixel
};

PictureInfo inspectPicture(const std::string& bytes);

// The relative luminance (0 black .. 1 white, sRGB) of every pixel of a sound
// 24-bit bitmap, rows top-down; empty when the bitmap does not read.
struct Luminance {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> values;
};
Luminance pictureLuminance(const std::string& bytes);

// White narration ("#middle") must keep this contrast over every pixel of
// the background under the text.
constexpr double NARRATION_CONTRAST = 4.5;

// The lowest contrast of white over the background where the event scene
// draws this narration (Shift-JIS, laid out as the scene lays it: lines from
// (100, 220), 23 pixels apart, as wide as their text at the scene's 20-pixel
// font), and where it is. `measured` is false when the text covers nothing.
struct NarrationContrast {
    bool measured = false;
    double lowest = 21.0;
    int32_t x = 0;
    int32_t y = 0;
};
NarrationContrast narrationContrast(const Luminance& background, const std::string& text);

} // namespace datacheck
