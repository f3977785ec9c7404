// Measurements of the SDL backend through the disk driver, printed, never
// asserted: how long a key's effect takes to reach the output, how long one
// playMusic call takes, and how much memory music costs.

#include "sdl_audio_fixture.h"

#include "platform/platform.h"
#include "shell/settings.h"
#include "sound/music.h"
#include "sound/sound_effects.h"
#include "support/tar_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printFigures(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("[measure] %s: median %.2f ms, min %.2f ms, max %.2f ms over %zu runs\n", what,
                values[values.size() / 2], values.front(), values.back(), values.size());
}

// A song from the built game when there is one, else a small one made here.
std::string measuredSong() {
    const std::string built = readBytesFromFile(std::string(TAVINE_DATA_DIR) + "/wa");
    if (!built.empty()) {
        ::writeBytesToFile("wa", built);
        return "battle4.mgz";
    }
    return {};
}

using SdlAudioMeasure = DiskAudioTest;

// From playSoundEffect until the first non-silent sample would be heard.
// The driver writes the file through a stdio buffer, so the file grows in
// steps of several mixer blocks; the moment a block was mixed is worked back
// from the step that revealed it and the rate at which the file grows. A
// full stdio buffer is only written out by the next block's write, so the
// figure is an upper bound, up to one block (11.6 ms) late.
TEST_F(SdlAudioMeasure, EffectLatency) {
    settingsReset();
    const std::string wav = squareWav(22050, 16, 1000, 40);
    SoundBank bank{};
    bank.slots[0].data = static_cast<uint8_t*>(std::malloc(wav.size()));
    std::memcpy(bank.slots[0].data, wav.data(), wav.size());
    bank.slots[0].length = int32_t(wav.size());
    bank.slots[0].capacity = int32_t(wav.size());
    constexpr size_t BLOCK_BYTES = 512 * DISK_FRAME_BYTES;
    struct Step {
        double at;
        size_t size;
    };
    std::vector<double> latencies;
    std::vector<double> visible;
    std::vector<double> calls;
    for (int run = 0; run < 12; ++run) {
        sleepMilliseconds(40 + run * 3 % 11); // the previous click has ended; start at varied phases
        const size_t from = written();
        const Clock::time_point start = Clock::now();
        playSoundEffect(&bank, 0);
        calls.push_back(millisecondsSince(start));
        std::vector<Step> steps;
        size_t last = from;
        while (millisecondsSince(start) < 120) {
            const size_t now = written();
            if (now != last) {
                steps.push_back({millisecondsSince(start), now});
                last = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const int64_t first = firstSoundAt(from);
        if (first < 0 || steps.size() < 3) {
            continue;
        }
        const double bytesPerMs = double(steps.back().size - steps.front().size) / (steps.back().at - steps.front().at);
        const size_t blockStart = size_t(first) / BLOCK_BYTES * BLOCK_BYTES;
        const size_t blockEnd = blockStart + BLOCK_BYTES;
        for (const Step& step : steps) {
            if (step.size >= blockEnd) {
                const double mixedAt = step.at - double(step.size - blockEnd) / bytesPerMs;
                latencies.push_back(mixedAt + double(size_t(first) - blockStart) / bytesPerMs);
                visible.push_back(step.at);
                break;
            }
        }
    }
    releaseSoundEffects(&bank);
    ASSERT_FALSE(latencies.empty());
    printFigures("playSoundEffect call (decoding the WAV image)", calls);
    printFigures("playSoundEffect to first sound sample mixed, upper bound (disk driver, 512-frame blocks)", latencies);
    printFigures("playSoundEffect to first sound visible in the driver's file (stdio buffered)", visible);
}

TEST_F(SdlAudioMeasure, PlayMusicTimeAndMemory) {
    std::string member = measuredSong();
    if (member.empty()) {
        ASSERT_TRUE(writeArchive("wa", {{"chord.mgz", chordMidi(0, {60, 64, 67}, 5000)}}));
        member = "chord.mgz";
    }
    MemberStream* stream = streamCreate("wa");
    ASSERT_NE(stream, nullptr);
    const long before = residentKilobytes();
    initMusic();
    const long initialised = residentKilobytes();
    std::vector<double> times;
    for (int run = 0; run < 10; ++run) {
        const Clock::time_point start = Clock::now();
        playMusic(stream, member.c_str());
        times.push_back(millisecondsSince(start));
        sleepMilliseconds(150);
    }
    sleepMilliseconds(1000);
    const long playing = residentKilobytes();
    stopMusic();
    shutdownMusic();
    const long after = residentKilobytes();
    streamDestroy(stream);
    printFigures(("playMusic(\"" + member + "\")").c_str(), times);
    std::printf("[measure] resident memory: %ld kB before initMusic, %ld kB after, %ld kB with a song playing, "
                "%ld kB after shutdownMusic\n",
                before, initialised, playing, after);
}

} // namespace
