// Disk-driver fixture and the WAV and MIDI images of the SDL audio tests.

#include "sdl_audio_fixture.h"

#include "platform/sdl/sdl_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// Opens SDL audio on the disk driver, reads back the 16-bit samples it writes, and builds the WAV
// and MIDI images to play. SetUp sets both environment variables before sdlAudioInit, then polls
// for about 500 ms until the file grows, so that tests start with a running driver. The readers
// reopen outputPath on each call, and an offset from written() can go straight to peakBetween or
// firstSoundAt. TearDown closes the audio before it gives up the directory that holds the file.
void DiskAudioTest::SetUp() {
    dir = std::make_unique<TempDir>();
    outputPath = dir->file("audio.raw");
    // Must be set before the audio subsystem starts.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outputPath.c_str(), 1);
    ASSERT_EQ(sdlAudioInit(), 1);
    // The driver creates its file when the device opens.
    for (int i = 0; i < 100 && written() == 0; ++i) {
        sleepMilliseconds(5);
    }
    ASSERT_GT(written(), 0u) << "the disk audio driver did not open";
}

void DiskAudioTest::TearDown() {
    sdlAudioShutdown();
    dir.reset();
}

size_t DiskAudioTest::written() const {
    std::FILE* file = std::fopen(outputPath.c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size < 0 ? 0 : size_t(size);
}

int32_t DiskAudioTest::peakBetween(size_t from, size_t to) const {
    std::FILE* file = std::fopen(outputPath.c_str(), "rb");
    if (file == nullptr) {
        return -1;
    }
    // A sample is two bytes, so an odd offset such as 1001 moves back to 1000; otherwise halves of
    // neighbouring samples would be paired.
    from -= from % 2;
    std::fseek(file, long(from), SEEK_SET);
    int32_t peak = 0;
    uint8_t pair[2];
    size_t at = from;
    while ((to == 0 || at + 2 <= to) && std::fread(pair, 1, 2, file) == 2) {
        // Low byte first: E0 B1 is 45536 unsigned, -20000 as int16_t, and counts as 20000.
        // Negating in 32 bits keeps -32768 from overflowing.
        const int32_t sample = int16_t(uint16_t(pair[0] | (pair[1] << 8)));
        peak = std::max(peak, sample < 0 ? -sample : sample);
        at += 2;
    }
    std::fclose(file);
    return peak;
}

int64_t DiskAudioTest::firstSoundAt(size_t from) const {
    std::FILE* file = std::fopen(outputPath.c_str(), "rb");
    if (file == nullptr) {
        return -1;
    }
    from -= from % 2;
    std::fseek(file, long(from), SEEK_SET);
    uint8_t pair[2];
    int64_t at = int64_t(from);
    int64_t found = -1;
    while (std::fread(pair, 1, 2, file) == 2) {
        if (pair[0] != 0 || pair[1] != 0) {
            found = at;
            break;
        }
        at += 2;
    }
    std::fclose(file);
    return found;
}

void DiskAudioTest::sleepMilliseconds(int32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

std::string le32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
std::string le16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string be32(uint32_t v) {
    return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
std::string be16(uint32_t v) { return std::string{char((v >> 8) & 0xFF), char(v & 0xFF)}; }

// MIDI variable-length quantity.
std::string vlq(uint32_t v) {
    // Seven bits a byte, lowest group last, with the top bit set on all but that last one: 384
    // becomes 83 00, and 0 the single byte 00.
    std::string out(1, char(v & 0x7F));
    while ((v >>= 7) != 0) {
        out.insert(out.begin(), char(0x80 | (v & 0x7F)));
    }
    return out;
}

} // namespace

std::string squareWav(int32_t rate, int32_t bits, int32_t hertz, int32_t milliseconds) {
    const int32_t samples = rate * milliseconds / 1000;
    const int32_t bytesPerSample = bits / 8;
    std::string data;
    for (int32_t i = 0; i < samples; ++i) {
        // Counts half periods and takes the even ones as high. At a rate of 22050 and 440 hertz,
        // samples 0 to 25 are high and 26 is the first low one.
        const bool high = (i * 2 * hertz / rate) % 2 == 0;
        if (bits == 8) {
            // 8-bit PCM is unsigned around 128, so these lie 96 above and below silence; 16-bit
            // samples are signed around 0.
            data += char(high ? 0xE0 : 0x20);
        } else {
            data += le16(uint16_t(high ? 20000 : -20000));
        }
    }
    // 36 counts what follows this size field before the samples: 4 for "WAVE", 24 for the fmt
    // chunk, 8 for the data header.
    std::string wav = "RIFF" + le32(36 + uint32_t(data.size())) + "WAVE";
    wav += "fmt " + le32(16) + le16(1) + le16(1) + le32(uint32_t(rate)) + le32(uint32_t(rate * bytesPerSample)) +
           le16(uint32_t(bytesPerSample)) + le16(uint32_t(bits));
    wav += "data" + le32(uint32_t(data.size())) + data;
    return wav;
}

std::string chordMidi(int32_t program, const std::vector<int32_t>& pitches, int32_t milliseconds) {
    // 480 ticks a quarter at the default 500000 us a quarter: 0.96 ticks a millisecond.
    const uint32_t ticks = uint32_t(milliseconds) * 96 / 100;
    std::string track;
    track += vlq(0) + "\xFF\x51\x03" + std::string{char(0x07), char(0xA1), char(0x20)};
    track += vlq(0) + std::string{char(0xC0), char(program)};
    for (int32_t pitch : pitches) {
        track += vlq(0) + std::string{char(0x90), char(pitch), char(110)};
    }
    // A delta time counts from the event before, so only the first note-off carries the length and
    // the rest, at 0, end with it. Without pitches the length is never used.
    for (size_t i = 0; i < pitches.size(); ++i) {
        track += vlq(i == 0 ? ticks : 0) + std::string{char(0x80), char(pitches[i]), char(0)};
    }
    // The explicit length 3 keeps the final zero byte, which a plain literal would lose.
    track += vlq(0) + std::string("\xFF\x2F\x00", 3);
    return "MThd" + be32(6) + be16(0) + be16(1) + be16(480) + "MTrk" + be32(uint32_t(track.size())) + track;
}

// Returns -1 when /proc/self/status cannot be opened or has no VmRSS line.
long residentKilobytes() {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr) {
        return -1;
    }
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return kb;
}

// Under the leak checker: D-Bus, which SDL's audio start-up touches when a
// session bus is around, keeps a buffer for the life of the process. It is not
// the game's memory.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
