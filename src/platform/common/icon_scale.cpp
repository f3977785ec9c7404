// Area-weighted scaling of the square RGBA icon (see icon_scale.h).
#include "platform/common/icon_scale.h"

#include <algorithm>

std::vector<uint8_t> iconScale(const uint8_t* rgba, int32_t from, int32_t to) {
    std::vector<uint8_t> out;
    if (rgba == nullptr || from < 1 || to < 1) {
        return out;
    }
    out.resize(static_cast<size_t>(to) * to * 4);
    // In units where a source pixel is `to` wide and a target pixel `from`
    // wide, every edge falls on a whole number.
    const uint64_t area = static_cast<uint64_t>(from) * from;
    for (int32_t dy = 0; dy < to; ++dy) {
        // Scaling 3 to 2, a source pixel is 2 units wide and a target pixel 3: target row 0 spans
        // 0 to 3, taking 2 units of source row 0 and 1 unit of row 1.
        const int64_t top = int64_t(dy) * from, bottom = top + from;
        for (int32_t dx = 0; dx < to; ++dx) {
            const int64_t left = int64_t(dx) * from, right = left + from;
            uint64_t alpha = 0, red = 0, green = 0, blue = 0;
            for (int32_t sy = int32_t(top / to); sy < from && int64_t(sy) * to < bottom; ++sy) {
                const int64_t h = std::min<int64_t>(bottom, int64_t(sy + 1) * to) - std::max<int64_t>(top, int64_t(sy) * to);
                for (int32_t sx = int32_t(left / to); sx < from && int64_t(sx) * to < right; ++sx) {
                    const int64_t w =
                        std::min<int64_t>(right, int64_t(sx + 1) * to) - std::max<int64_t>(left, int64_t(sx) * to);
                    const uint8_t* p = rgba + (static_cast<size_t>(sy) * from + sx) * 4;
                    const uint64_t weight = uint64_t(w * h) * p[3];
                    red += weight * p[0];
                    green += weight * p[1];
                    blue += weight * p[2];
                    alpha += weight;
                }
            }
            uint8_t* q = out.data() + (static_cast<size_t>(dy) * to + dx) * 4;
            // Nothing but clear pixels: there is no colour to average, and the divisions below
            // would be by zero.
            if (alpha == 0) {
                q[0] = q[1] = q[2] = q[3] = 0;
                continue;
            }
            // Dividing by the summed alpha weight gives back an unfaded colour; adding half the
            // divisor rounds to nearest.
            q[0] = uint8_t((red + alpha / 2) / alpha);
            q[1] = uint8_t((green + alpha / 2) / alpha);
            q[2] = uint8_t((blue + alpha / 2) / alpha);
            // Divided by the full area, clear parts included: scaling 2 to 1 with two opaque and
            // two clear pixels gives (510 + 2) / 4 = 128.
            q[3] = uint8_t((alpha + area / 2) / area);
        }
    }
    return out;
}
