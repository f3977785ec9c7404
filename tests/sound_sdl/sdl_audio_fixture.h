#pragma once
// What the SDL audio tests share: the disk audio driver opened into a fresh
// temporary directory, a reader of the samples it wrote, and small WAV and
// MIDI images built in code.

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The mixer's output format: 16-bit stereo at 44.1 kHz.
constexpr size_t DISK_FRAME_BYTES = 4;
constexpr int32_t DISK_FREQUENCY = 44100;

struct DiskAudioTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;
    // Bytes written by the driver so far.
    size_t written() const;
    // The largest absolute sample value in [from, to) (to 0: up to the end).
    int32_t peakBetween(size_t from, size_t to = 0) const;
    // Byte offset of the first non-silent sample at or after `from`, or -1.
    int64_t firstSoundAt(size_t from) const;
    static void sleepMilliseconds(int32_t milliseconds);

    std::unique_ptr<TempDir> dir;
    std::string outputPath;
};

// Mono WAV: a square wave of `hertz` for `milliseconds`, 16-bit or 8-bit PCM.
std::string squareWav(int32_t rate, int32_t bits, int32_t hertz, int32_t milliseconds);
// Format-0 standard MIDI file: one program, the notes of `pitches` struck
// together for `milliseconds`, at velocity 110.
std::string chordMidi(int32_t program, const std::vector<int32_t>& pitches, int32_t milliseconds);
// Resident memory of this process in kilobytes.
long residentKilobytes();
