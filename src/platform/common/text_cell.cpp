// Sizing by the ink (see text_cell.h).
#include "platform/common/text_cell.h"

bool textSizeToCell(int32_t cellHeight, const TextInkMeasure& measure, int32_t* size, int32_t* baseline) {
    int32_t above = 0;
    int32_t below = 0;
    auto fits = [&](int32_t candidate) {
        return measure(candidate, &above, &below) && above + below <= cellHeight;
    };
    int32_t chosen = cellHeight;
    if (fits(chosen)) {
        while (chosen < cellHeight * 2 && fits(chosen + 1)) {
            ++chosen;
        }
    } else {
        while (chosen > 1 && !fits(chosen - 1)) {
            --chosen;
        }
        // The loop stops one above the size that fits, or at 1, where this step gives 0 and the
        // call fails.
        --chosen;
    }
    // Measures again because the last probe may have been another size, and above and below must
    // belong to the chosen one.
    if (chosen < 1 || !fits(chosen)) {
        return false;
    }
    *size = chosen;
    *baseline = above + (cellHeight - above - below) / 2;
    return true;
}
