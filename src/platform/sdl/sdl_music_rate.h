#pragma once
// The music's synthesizer runs at half the output's rate and its samples are
// doubled on the way out: synthesis costs about half as much, and what a
// General MIDI SoundFont's songs hold above a quarter of the output rate
// (11 kHz at 44.1 kHz) is little (bench/README.md compares the two by
// rendering). The doubling is a windowed-sinc half-band filter: the even
// output samples are the input's, the odd ones interpolated between them.
// No SDL here, so the benchmark renders through the same filter.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class MusicRateDoubler {
public:
    // `render` fills its buffer with `frames` interleaved stereo float frames
    // at half the output rate.
    using Render = std::function<void(float* stereo, int frames)>;

    explicit MusicRateDoubler(Render render);
    // Writes `frames` interleaved stereo 16-bit frames at the output rate.
    void write(int16_t* stereo, int frames);
    // Forgets what was rendered (a new song starts from silence).
    void reset();

    // Taps on each side of an interpolated sample.
    static constexpr int SIDE_TAPS = 16;

private:
    void produce();

    Render render_;
    std::vector<float> taps_;    // SIDE_TAPS weights, nearest first
    std::vector<float> block_;   // one rendered block, interleaved
    std::vector<float> input_;   // per channel: 2 * SIDE_TAPS of history, then a block
    std::vector<int16_t> ready_; // interleaved output frames not yet taken
    size_t readyAt_ = 0;
};
