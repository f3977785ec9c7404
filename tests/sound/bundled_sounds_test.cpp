// The bundled game's effects and songs, as the battle scene and the music
// player will read them out of the built "wa": every effect a short 16-bit
// PCM mono WAV, every song a standard MIDI file that outlasts 45 seconds.

#include "sound/sound_effects.h"

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

namespace {

const char* const EFFECTS[SOUND_SLOT_COUNT] = {"type.wgz",    "miss.wgz",   "win.wgz",   "lose.wgz",
                                               "special.wgz", "attack.wgz", "damage.wgz"};
const char* const SONGS[] = {"01.mgz",      "s00.mgz",        "kuso.mgz",        "battle1.mgz",
                             "battle2.mgz", "battle3.mgz",    "battle4.mgz",     "event_calm.mgz",
                             "event_tense.mgz", "event_comic.mgz", "ending.mgz"};

uint32_t le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}
uint32_t be(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = (v << 8) | b[at + size_t(i)];
    }
    return v;
}

struct Wav {
    uint32_t format = 0, channels = 0, rate = 0, bits = 0, dataBytes = 0;
};

// The fmt and data chunks of a RIFF WAVE image, walking its chunks.
bool parseWav(const uint8_t* p, int32_t length, Wav* wav) {
    if (length < 12 || std::string(reinterpret_cast<const char*>(p), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(p + 8), 4) != "WAVE") {
        return false;
    }
    bool fmt = false;
    for (int32_t at = 12; at + 8 <= length;) {
        const std::string id(reinterpret_cast<const char*>(p + at), 4);
        const uint32_t size = le(p + at + 4, 4);
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= length) {
            wav->format = le(p + at + 8, 2);
            wav->channels = le(p + at + 10, 2);
            wav->rate = le(p + at + 12, 4);
            wav->bits = le(p + at + 22, 2);
            fmt = true;
        } else if (id == "data") {
            wav->dataBytes = size;
            return fmt && at + 8 + int64_t(size) <= length;
        }
        at += 8 + int32_t(size + (size & 1));
    }
    return false;
}

// Seconds of one pass through a format-0 or format-1 MIDI file: the longest
// track, with the tempo changes of the first track.
double midiSeconds(const std::vector<uint8_t>& b) {
    const uint32_t tracks = be(b, 10, 2);
    const uint32_t division = be(b, 12, 2);
    std::vector<std::pair<uint32_t, uint32_t>> tempos; // tick, microseconds a quarter
    uint32_t longest = 0;
    size_t at = 14;
    for (uint32_t t = 0; t < tracks && at + 8 <= b.size(); ++t) {
        const size_t end = at + 8 + be(b, at + 4, 4);
        size_t i = at + 8;
        uint32_t tick = 0;
        uint8_t status = 0;
        auto vlq = [&]() {
            uint32_t v = 0;
            while (i < end) {
                const uint8_t c = b[i++];
                v = (v << 7) | (c & 0x7F);
                if (c < 0x80) {
                    break;
                }
            }
            return v;
        };
        while (i < end) {
            tick += vlq();
            const uint8_t first = b[i];
            if (first == 0xFF) {
                const uint8_t type = b[i + 1];
                i += 2;
                const uint32_t length = vlq();
                if (type == 0x51 && length == 3) {
                    tempos.emplace_back(tick, be(b, i, 3));
                }
                i += length;
            } else if (first == 0xF0 || first == 0xF7) {
                ++i;
                i += vlq();
            } else {
                if ((first & 0x80) != 0) {
                    status = first;
                    ++i;
                }
                const int kind = status >> 4;
                i += (kind == 0xC || kind == 0xD) ? 1 : 2;
            }
        }
        longest = std::max(longest, tick);
        at = end;
    }
    double seconds = 0;
    uint32_t previous = 0;
    uint32_t tempo = 500000;
    for (const auto& [tick, value] : tempos) {
        if (tick > longest) {
            break;
        }
        seconds += double(tick - previous) * tempo / division / 1e6;
        previous = tick;
        tempo = value;
    }
    return seconds + double(longest - previous) * tempo / division / 1e6;
}

struct BundledSoundsTest : ::testing::Test {
    void SetUp() override {
        headlessReset();
        stream = streamCreate((std::string(TAVINE_DATA_DIR) + "/wa").c_str());
        if (stream == nullptr) {
            GTEST_SKIP() << "the game data is not built";
        }
    }
    void TearDown() override {
        releaseSoundEffects(&bank);
        streamDestroy(stream);
        headlessReset();
    }
    MemberStream* stream = nullptr;
    SoundBank bank{};
};

TEST_F(BundledSoundsTest, EveryEffectIsAShortPcmMonoWav) {
    for (int32_t slot = 0; slot < SOUND_SLOT_COUNT; ++slot) {
        loadSoundEffect(&bank, stream, slot, EFFECTS[slot]);
        const SoundSlot& s = bank.slots[slot];
        ASSERT_NE(s.data, nullptr) << EFFECTS[slot];
        Wav wav;
        ASSERT_TRUE(parseWav(s.data, s.length, &wav)) << EFFECTS[slot];
        EXPECT_EQ(wav.format, 1u) << EFFECTS[slot];
        EXPECT_EQ(wav.channels, 1u) << EFFECTS[slot];
        EXPECT_EQ(wav.bits, 16u) << EFFECTS[slot];
        EXPECT_TRUE(wav.rate == 22050 || wav.rate == 44100) << EFFECTS[slot];
        const double seconds = double(wav.dataBytes) / 2 / wav.rate;
        EXPECT_GT(seconds, 0.02) << EFFECTS[slot];
        EXPECT_LE(seconds, 3.0) << EFFECTS[slot];
        if (slot == 0) {
            EXPECT_LE(seconds, 0.06) << "a key click must not smear fast typing";
        }
    }
}

TEST_F(BundledSoundsTest, EverySongIsAMidiFileOfAtLeast45Seconds) {
    for (const char* song : SONGS) {
        ASSERT_EQ(streamOpenMember(stream, song), 1) << song;
        std::vector<uint8_t> bytes;
        for (int c = streamReadByte(stream); c >= 0; c = streamReadByte(stream)) {
            bytes.push_back(uint8_t(c));
        }
        streamCloseMember(stream);
        ASSERT_GE(bytes.size(), 22u) << song;
        ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd") << song;
        EXPECT_GE(midiSeconds(bytes), 45.0) << song;
    }
}

} // namespace
