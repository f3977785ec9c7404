// Doubling the music's sample rate: see sdl_music_rate.h.
#include "platform/sdl/sdl_music_rate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int BLOCK = 128;  // input frames rendered at a time
constexpr int HISTORY = 2 * MusicRateDoubler::SIDE_TAPS;
constexpr int LINE = HISTORY + BLOCK; // one channel's input line

int16_t toSample(float v) {
    float scaled = v * 32768.0f;
    scaled = std::min(32767.0f, std::max(-32768.0f, scaled));
    return static_cast<int16_t>(std::lrint(scaled));
}

} // namespace

MusicRateDoubler::MusicRateDoubler(Render render) : render_(std::move(render)) {
    // sinc(k + 1/2) under a Blackman window spanning the 2 * SIDE_TAPS
    // neighbours, scaled so that a steady signal passes unchanged.
    taps_.resize(SIDE_TAPS);
    double sum = 0;
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < SIDE_TAPS; ++k) {
        double x = k + 0.5;
        double sinc = std::sin(pi * x) / (pi * x);
        double w = (x + SIDE_TAPS) / (2.0 * SIDE_TAPS); // 0..1 over the window
        double window = 0.42 - 0.5 * std::cos(2 * pi * w) + 0.08 * std::cos(4 * pi * w);
        taps_[static_cast<size_t>(k)] = static_cast<float>(sinc * window);
        sum += 2 * sinc * window;
    }
    for (float& t : taps_) {
        t = static_cast<float>(t / sum);
    }
    reset();
}

void MusicRateDoubler::reset() {
    block_.assign(static_cast<size_t>(BLOCK) * 2, 0.0f);
    input_.assign(2 * LINE, 0.0f);
    ready_.clear();
    readyAt_ = 0;
}

void MusicRateDoubler::produce() {
    std::vector<float>& block = block_;
    render_(block.data(), BLOCK);
    for (int c = 0; c < 2; ++c) {
        float* line = input_.data() + static_cast<size_t>(c) * LINE;
        for (int i = 0; i < BLOCK; ++i) {
            line[HISTORY + i] = block[static_cast<size_t>(2 * i + c)];
        }
    }
    ready_.resize(static_cast<size_t>(BLOCK) * 4);
    readyAt_ = 0;
    // Output pair n sits SIDE_TAPS input samples back (the filter looks
    // that far ahead): the input sample itself, then the point halfway to
    // the next one.
    for (int c = 0; c < 2; ++c) {
        const float* line = input_.data() + static_cast<size_t>(c) * LINE;
        for (int n = 0; n < BLOCK; ++n) {
            const int p = HISTORY + n - SIDE_TAPS;
            float odd = 0;
            for (int k = 0; k < SIDE_TAPS; ++k) {
                odd += taps_[static_cast<size_t>(k)] * (line[p - k] + line[p + 1 + k]);
            }
            ready_[static_cast<size_t>(4 * n + c)] = toSample(line[p]);
            ready_[static_cast<size_t>(4 * n + 2 + c)] = toSample(odd);
        }
    }
    for (int c = 0; c < 2; ++c) {
        float* line = input_.data() + static_cast<size_t>(c) * LINE;
        std::memmove(line, line + BLOCK, sizeof(float) * HISTORY);
    }
}

void MusicRateDoubler::write(int16_t* stereo, int frames) {
    while (frames > 0) {
        if (readyAt_ >= ready_.size()) {
            produce();
        }
        size_t take = std::min(static_cast<size_t>(frames) * 2, ready_.size() - readyAt_);
        std::memcpy(stereo, ready_.data() + readyAt_, take * sizeof(int16_t));
        readyAt_ += take;
        stereo += take;
        frames -= static_cast<int>(take / 2);
    }
}
