// The music's rate doubler (sdl_music_rate.h): what the synthesizer renders
// at half the rate comes out at the full rate, unchanged in level and pitch,
// with what is mirrored above the half rate's limit 40 dB down up to 8 kHz.
#include "platform/sdl/sdl_music_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// A doubler fed a sine of `hz` at `inputRate` on the left and silence on the
// right; `frames` output frames.
std::vector<int16_t> doubledSine(double hz, double inputRate, double amplitude, int frames, int callFrames) {
    long n = 0;
    MusicRateDoubler doubler([&](float* stereo, int count) {
        for (int i = 0; i < count; ++i, ++n) {
            stereo[2 * i] = static_cast<float>(amplitude * std::sin(2 * PI * hz * double(n) / inputRate));
            stereo[2 * i + 1] = 0.0f;
        }
    });
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int at = 0; at < frames; at += callFrames) {
        int count = std::min(callFrames, frames - at);
        doubler.write(out.data() + static_cast<size_t>(at) * 2, count);
    }
    return out;
}

// The left channel's best-fitting sine of `hz` at `rate` from `from` on:
// its amplitude and the RMS of what is left over.
void fitSine(const std::vector<int16_t>& out, double hz, double rate, int from, double* amplitude, double* residual) {
    double s = 0, c = 0;
    int count = 0;
    for (size_t i = static_cast<size_t>(from); i < out.size() / 2; ++i, ++count) {
        double t = 2 * PI * hz * double(i) / rate;
        s += out[2 * i] * std::sin(t);
        c += out[2 * i] * std::cos(t);
    }
    s = 2 * s / count;
    c = 2 * c / count;
    double left = 0;
    for (size_t i = static_cast<size_t>(from); i < out.size() / 2; ++i) {
        double t = 2 * PI * hz * double(i) / rate;
        double e = out[2 * i] - (s * std::sin(t) + c * std::cos(t));
        left += e * e;
    }
    *amplitude = std::sqrt(s * s + c * c) / 32768.0;
    *residual = std::sqrt(left / count) / 32768.0;
}

TEST(MusicRateDoubler, SinesUpToEightKilohertzComeOutAtTheFullRateUnchanged) {
    // Any size of the mixer's blocks, odd ones too.
    for (int callFrames : {512, 333, 1}) {
        for (double hz : {100.0, 1000.0, 5000.0, 8000.0}) {
            std::vector<int16_t> out = doubledSine(hz, 22050, 0.5, 8192, callFrames);
            double amplitude = 0, residual = 0;
            fitSine(out, hz, 44100, 256, &amplitude, &residual);
            EXPECT_NEAR(amplitude, 0.5, 0.5 * 0.06) << hz << " Hz in blocks of " << callFrames;
            EXPECT_LT(residual, 0.5 * 0.02) << hz << " Hz in blocks of " << callFrames;
            for (size_t i = 0; i < out.size() / 2; ++i) {
                ASSERT_EQ(out[2 * i + 1], 0) << "the right channel stays silent";
            }
        }
    }
}

TEST(MusicRateDoubler, ASteadyLevelPassesAndLoudPeaksClipInsteadOfWrapping) {
    for (float level : {0.25f, -0.75f, 1.5f, -1.5f}) {
        MusicRateDoubler doubler([level](float* stereo, int count) {
            for (int i = 0; i < 2 * count; ++i) {
                stereo[i] = level;
            }
        });
        std::vector<int16_t> out(2 * 2048);
        doubler.write(out.data(), 2048);
        int expected = level >= 1.0f ? 32767 : level <= -1.0f ? -32768 : static_cast<int>(std::lrint(level * 32768));
        for (size_t i = 2 * 256; i < out.size(); ++i) {
            ASSERT_NEAR(out[i], expected, 2) << "level " << level << " at " << i;
        }
    }
}

TEST(MusicRateDoubler, AfterAResetWhatWasRenderedBeforeIsGone) {
    bool loud = true;
    MusicRateDoubler doubler([&loud](float* stereo, int count) {
        for (int i = 0; i < 2 * count; ++i) {
            stereo[i] = loud ? 0.9f : 0.0f;
        }
    });
    std::vector<int16_t> out(2 * 100);
    doubler.write(out.data(), 100); // leaves rendered frames not yet taken
    loud = false;
    doubler.reset();
    doubler.write(out.data(), 100);
    for (int16_t sample : out) {
        ASSERT_EQ(sample, 0);
    }
}

} // namespace
