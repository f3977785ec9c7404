// Coverage masks as the rasterisers hand them out, and their release.
#include "platform/common/text_mask.h"

#include <cstring>

void textMaskFromLine(int32_t width, int32_t height, const std::vector<uint8_t>& coverage, PlatformTextMask* mask) {
    mask->width = width;
    mask->height = height;
    // Rows are packed without padding, so row y starts at y * width.
    mask->pitch = width;
    mask->coverage = nullptr;
    // A line of no width has no bytes: its coverage stays null, yet textMaskFromTextLine still
    // returns 1.
    if (!coverage.empty()) {
        mask->coverage = new uint8_t[coverage.size()];
        std::memcpy(mask->coverage, coverage.data(), coverage.size());
    }
}

int textMaskFromTextLine(const TextLine* line, int32_t height, PlatformTextMask* mask) {
    if (mask == nullptr) {
        return 0;
    }
    *mask = PlatformTextMask{};
    if (line == nullptr) {
        return 0;
    }
    // Copied, so the mask stays usable after the cache drops the line.
    textMaskFromLine(line->width, height, line->coverage, mask);
    return 1;
}

void platformTextMaskFree(PlatformTextMask* mask) {
    if (mask == nullptr) {
        return;
    }
    // Pairs with the new[] in textMaskFromLine; deleting null coverage does nothing.
    delete[] mask->coverage;
    *mask = PlatformTextMask{};
}
