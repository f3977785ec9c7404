// The picture laid into a larger (or smaller) area: see sdl_scale.h.
#include "platform/sdl/sdl_scale.h"

#include <algorithm>
#include <cstddef>

namespace {

// For each of `target` positions, the source position under its centre in
// 256ths, split into the pixel before it and the weight of the pixel after.
void sampleTable(int32_t source, int32_t target, std::vector<int32_t>* from, std::vector<uint16_t>* weight) {
    from->resize(static_cast<size_t>(target));
    weight->resize(static_cast<size_t>(target));
    for (int32_t i = 0; i < target; ++i) {
        // The centre of target i lies at (i + 0.5) * source / target; taking off 128, half a pixel
        // in 256ths, measures it from source pixel centres. With 4 pixels spread over 6, target 1
        // gives 256 - 128 = 128: pixel 0 with weight 128, an even mix of pixels 0 and 1.
        int64_t position = (int64_t(2 * i + 1) * source * 256) / (int64_t(2) * target) - 128;
        // When enlarging, the first targets lie before the first source centre (-43 for target 0
        // of 4 to 6); without the clamp the shift would yield pixel -1.
        position = std::max<int64_t>(position, 0);
        int32_t pixel = static_cast<int32_t>(position >> 8);
        int32_t w = static_cast<int32_t>(position & 255);
        // The last source pixel has no neighbour. Weight 0 tells the readers of the table not to
        // touch from + 1, which would be outside the picture.
        if (pixel >= source - 1) {
            pixel = source - 1;
            w = 0;
        }
        (*from)[static_cast<size_t>(i)] = pixel;
        (*weight)[static_cast<size_t>(i)] = static_cast<uint16_t>(w);
    }
}

inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    // Red and blue share one multiplication: the weights add up to 256, so blue reaches at most
    // 0xFF00 and cannot carry into red, and red still fits in 32 bits.
    uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

} // namespace

void scalePrepare(SdlScale* scale, int32_t sourceWidth, int32_t sourceHeight, int32_t areaWidth, int32_t areaHeight) {
    // Sizes of zero or less become 1, because the divisions below need a nonzero divisor.
    sourceWidth = std::max(sourceWidth, 1);
    sourceHeight = std::max(sourceHeight, 1);
    areaWidth = std::max(areaWidth, 1);
    areaHeight = std::max(areaHeight, 1);
    scale->sourceWidth = sourceWidth;
    scale->sourceHeight = sourceHeight;
    scale->areaWidth = areaWidth;
    scale->areaHeight = areaHeight;
    // The best fit with the aspect kept: the whole width or the whole height.
    int32_t fitWidth = areaWidth;
    int32_t fitHeight = areaHeight;
    // Comparing cross products avoids rounding. For 640 x 480 in 1600 x 900, 768000 > 576000, so
    // the height limits and the width becomes 900 * 640 / 480 = 1200.
    if (int64_t(areaWidth) * sourceHeight > int64_t(areaHeight) * sourceWidth) {
        fitWidth = static_cast<int32_t>(int64_t(areaHeight) * sourceWidth / sourceHeight);
    } else {
        fitHeight = static_cast<int32_t>(int64_t(areaWidth) * sourceHeight / sourceWidth);
    }
    // A very flat picture can round down to nothing: 1000 x 1 in 100 x 100 gives height 0.
    fitWidth = std::max(fitWidth, 1);
    fitHeight = std::max(fitHeight, 1);
    double fit = std::min(double(areaWidth) / sourceWidth, double(areaHeight) / sourceHeight);
    // This is 0 when the area is smaller than the picture, which rules the whole-number scale out.
    int32_t whole = std::min(areaWidth / sourceWidth, areaHeight / sourceHeight);
    if (whole >= 1 && whole >= SDL_SCALE_WHOLE_SHARE * fit) {
        scale->factor = whole;
        scale->width = sourceWidth * whole;
        scale->height = sourceHeight * whole;
    } else {
        // Only this branch fills the tables, so readers must test factor before using them.
        scale->factor = 0;
        scale->width = fitWidth;
        scale->height = fitHeight;
        sampleTable(sourceWidth, fitWidth, &scale->columnFrom, &scale->columnWeight);
        sampleTable(sourceHeight, fitHeight, &scale->rowFrom, &scale->rowWeight);
    }
    // An odd leftover pixel goes to the right or bottom margin.
    scale->x = (areaWidth - scale->width) / 2;
    scale->y = (areaHeight - scale->height) / 2;
}

bool scaleTargetRows(const SdlScale& scale, int32_t first, int32_t last, int32_t* targetFirst, int32_t* targetLast) {
    first = std::max(first, 0);
    last = std::min(last, scale.sourceHeight - 1);
    if (first > last || scale.height <= 0) {
        return false;
    }
    // With factor 2 and y 60, source rows 10..11 cover area rows 80..83.
    if (scale.factor > 0) {
        *targetFirst = scale.y + first * scale.factor;
        *targetLast = scale.y + (last + 1) * scale.factor - 1;
        return true;
    }
    // A target row mixes its source row and the one below it.
    int32_t lo = -1;
    int32_t hi = -1;
    // With 4 rows spread over 6, source row 1 shows in target rows 1..3, since row 1 mixes source
    // rows 0 and 1.
    for (int32_t row = 0; row < scale.height; ++row) {
        int32_t from = scale.rowFrom[static_cast<size_t>(row)];
        int32_t to = scale.rowWeight[static_cast<size_t>(row)] != 0 ? from + 1 : from;
        if (to >= first && from <= last) {
            if (lo < 0) {
                lo = row;
            }
            hi = row;
        }
    }
    // Strong shrinking can skip source rows: 4 rows drawn as 1 mix only rows 1 and 2, so a change
    // in row 0 shows nowhere.
    if (lo < 0) {
        return false;
    }
    *targetFirst = scale.y + lo;
    *targetLast = scale.y + hi;
    return true;
}

void scaleDraw(const SdlScale& scale, const uint32_t* source, int32_t sourcePitch, uint32_t* area, int32_t areaPitch,
               int32_t targetFirst, int32_t targetLast) {
    // From here rows count from the picture's top; the margins around it are left untouched.
    int32_t first = std::max(targetFirst, scale.y) - scale.y;
    int32_t last = std::min(targetLast, scale.y + scale.height - 1) - scale.y;
    if (first > last) {
        return;
    }
    if (scale.factor > 0) {
        int32_t k = scale.factor;
        for (int32_t row = first; row <= last; ++row) {
            uint32_t* out = area + static_cast<std::ptrdiff_t>(scale.y + row) * areaPitch + scale.x;
            // The first target row of each source row is drawn; the others copy it.
            if (row != first && row % k != 0) {
                // The first requested row is never copied, as the area row above it lies outside
                // this call and may hold older pixels.
                std::copy_n(out - areaPitch, scale.width, out);
                continue;
            }
            const uint32_t* in = source + static_cast<std::ptrdiff_t>(row / k) * sourcePitch;
            if (k == 1) {
                std::copy_n(in, scale.width, out);
                continue;
            }
            for (int32_t x = 0; x < scale.sourceWidth; ++x) {
                std::fill_n(out + x * k, k, in[x]);
            }
        }
        return;
    }
    // Smooth: each source row is blended across once into `upper` / `lower`,
    // then the two are blended down.
    std::vector<uint32_t> upper(static_cast<size_t>(scale.width));
    std::vector<uint32_t> lower(static_cast<size_t>(scale.width));
    // No source row is -1, so both lines count as empty at first.
    int32_t upperRow = -1;
    int32_t lowerRow = -1;
    auto across = [&](int32_t sourceRow, std::vector<uint32_t>& line) {
        const uint32_t* in = source + static_cast<std::ptrdiff_t>(sourceRow) * sourcePitch;
        for (int32_t x = 0; x < scale.width; ++x) {
            int32_t from = scale.columnFrom[static_cast<size_t>(x)];
            uint32_t w = scale.columnWeight[static_cast<size_t>(x)];
            // At weight 0 the next pixel is not read, which matters in the last column.
            line[static_cast<size_t>(x)] = w == 0 ? (in[from] | 0xFF000000u) : blend(in[from], in[from + 1], w);
        }
    };
    for (int32_t row = first; row <= last; ++row) {
        int32_t from = scale.rowFrom[static_cast<size_t>(row)];
        uint32_t w = scale.rowWeight[static_cast<size_t>(row)];
        if (upperRow != from) {
            // Source rows only move forward, so on a step of one row the old lower line becomes
            // the upper one without being blended again.
            if (lowerRow == from) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                across(from, upper);
                upperRow = from;
            }
        }
        uint32_t* out = area + static_cast<std::ptrdiff_t>(scale.y + row) * areaPitch + scale.x;
        if (w == 0) {
            std::copy(upper.begin(), upper.end(), out);
            continue;
        }
        // Filled only when needed: neighbouring target rows between the same two source rows reuse
        // it.
        if (lowerRow != from + 1) {
            across(from + 1, lower);
            lowerRow = from + 1;
        }
        for (int32_t x = 0; x < scale.width; ++x) {
            out[x] = blend(upper[static_cast<size_t>(x)], lower[static_cast<size_t>(x)], w);
        }
    }
}
