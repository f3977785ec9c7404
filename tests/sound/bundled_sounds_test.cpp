// The bundled game's effects and songs, as the battle scene and the music
// player will read them out of the built "wa": every effect a short 16-bit
// PCM mono WAV, every song a standard MIDI file that outlasts 45 seconds, and
// no song much louder or quieter than the others with either SoundFont the
// game may find.

#include "sound/sound_effects.h"

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// How loud each General MIDI instrument the songs use sounds with the two
// SoundFonts the game looks for, TimGM6mb and FluidR3: RMS in dB of a C major
// arpeggio and chord around middle C at volume 100, rendered by fluidsynth at
// its own gain. Drum keys: four hits in two seconds. (FluidR3's contrabass is
// silent at middle C; the songs play it two octaves lower, where it sounds
// about as loud as TimGM6mb's.)
struct Loudness {
    int key;
    double timgm, fluidr3;
};
const Loudness PROGRAM_LOUDNESS[] = {
    {0, -42.7, -39.4},  {4, -34.9, -30.4},  {8, -40.7, -37.4},  {9, -43.0, -39.4},  {12, -43.7, -38.5},
    {29, -35.9, -31.3}, {30, -32.4, -29.7}, {32, -39.9, -37.9}, {33, -37.1, -34.4}, {34, -40.0, -35.8},
    {38, -40.8, -35.8}, {43, -32.8, -32.8}, {44, -34.3, -33.3}, {45, -41.6, -37.2}, {46, -34.4, -36.7},
    {49, -35.8, -31.0}, {52, -33.9, -33.2}, {56, -36.6, -34.7}, {58, -35.3, -26.2}, {61, -39.8, -32.9},
    {63, -27.0, -22.9}, {68, -33.4, -31.1}, {70, -33.6, -30.2}, {71, -33.4, -30.3}, {72, -31.1, -30.1},
    {73, -33.7, -31.6}, {89, -33.5, -29.9},
};
const Loudness DRUM_LOUDNESS[] = {
    {36, -42.9, -44.7}, {37, -53.2, -49.1}, {38, -42.9, -43.8}, {41, -40.5, -39.4}, {42, -57.6, -55.0},
    {44, -56.1, -54.2}, {45, -41.3, -42.4}, {46, -57.3, -53.1}, {48, -42.4, -42.8}, {49, -45.7, -41.6},
    {50, -42.8, -44.4}, {51, -60.9, -52.9}, {56, -48.4, -48.4}, {76, -48.8, -47.0}, {77, -47.3, -46.4},
};

const Loudness* findLoudness(const Loudness* table, size_t count, int key) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].key == key) {
            return &table[i];
        }
    }
    return nullptr;
}

// The estimated RMS level in dB of a song rendered with one SoundFont: every
// note adds its instrument's power, scaled by velocity and channel volume (both
// on fluidsynth's curve, amplitude as their square), for as long as it sounds
// (at most 1.5 s, a drum hit 0.5 s), over the length of the song. Names in
// `missing`, once each, every instrument or drum key the tables lack.
double estimatedLevel(const std::vector<uint8_t>& b, bool fluidr3, std::string* missing) {
    struct Event {
        uint32_t tick;
        size_t order;
        uint8_t status, data1, data2;
    };
    std::vector<Event> events;
    std::vector<std::pair<uint32_t, uint32_t>> tempos;
    const uint32_t tracks = be(b, 10, 2);
    const uint32_t division = be(b, 12, 2);
    size_t at = 14;
    for (uint32_t t = 0; t < tracks && at + 8 <= b.size(); ++t) {
        const size_t end = std::min(b.size(), at + 8 + be(b, at + 4, 4));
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
            if (i >= end) {
                break;
            }
            const uint8_t first = b[i];
            if (first == 0xFF && i + 1 < end) {
                const uint8_t type = b[i + 1];
                i += 2;
                const uint32_t length = vlq();
                if (type == 0x51 && length == 3 && i + 3 <= end) {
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
                const size_t size = (kind == 0xC || kind == 0xD) ? 1 : 2;
                if (i + size > end) {
                    break;
                }
                events.push_back({tick, events.size(), status, b[i], size == 2 ? b[i + 1] : uint8_t(0)});
                i += size;
            }
        }
        at = end;
    }
    std::sort(tempos.begin(), tempos.end());
    auto seconds = [&](uint32_t tick) {
        double s = 0;
        uint32_t previous = 0;
        uint32_t tempo = 500000;
        for (const auto& [at, value] : tempos) {
            if (at > tick) {
                break;
            }
            s += double(at - previous) * tempo / division / 1e6;
            previous = at;
            tempo = value;
        }
        return s + double(tick - previous) * tempo / division / 1e6;
    };
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& x, const Event& y) { return x.tick < y.tick || (x.tick == y.tick && x.order < y.order); });
    int program[16] = {};
    int volume[16];
    std::fill(volume, volume + 16, 100);
    struct Sounding {
        uint32_t tick;
        int velocity, volume, program;
    };
    std::vector<std::pair<int, Sounding>> sounding; // channel * 128 + key
    double energy = 0;
    uint32_t last = 0;
    for (const Event& e : events) {
        const int kind = e.status >> 4;
        const int channel = e.status & 0x0F;
        last = std::max(last, e.tick);
        if (kind == 0xB && e.data1 == 7) {
            volume[channel] = e.data2;
        } else if (kind == 0xC) {
            program[channel] = e.data1;
        } else if (kind == 0x9 && e.data2 > 0) {
            sounding.push_back({channel * 128 + e.data1, {e.tick, e.data2, volume[channel], program[channel]}});
        } else if (kind == 0x8 || kind == 0x9) {
            const int id = channel * 128 + e.data1;
            auto it = std::find_if(sounding.begin(), sounding.end(), [&](const auto& s) { return s.first == id; });
            if (it == sounding.end()) {
                continue;
            }
            const Sounding note = it->second;
            sounding.erase(it);
            const bool drum = channel == 9;
            const Loudness* l = drum ? findLoudness(DRUM_LOUDNESS, std::size(DRUM_LOUDNESS), e.data1)
                                     : findLoudness(PROGRAM_LOUDNESS, std::size(PROGRAM_LOUDNESS), note.program);
            if (l == nullptr) {
                const std::string name = (drum ? " drum key " : " program ") + std::to_string(drum ? e.data1 : note.program);
                if ((*missing + " ").find(name + " ") == std::string::npos) {
                    *missing += name;
                }
                continue;
            }
            const double scale = std::pow(note.velocity / 100.0, 4) * std::pow(note.volume / 100.0, 4);
            const double power = std::pow(10.0, (fluidr3 ? l->fluidr3 : l->timgm) / 10);
            const double length = drum ? 0.5 : std::min(1.5, seconds(e.tick) - seconds(note.tick));
            energy += scale * power * length;
        }
    }
    const double total = seconds(last);
    return energy > 0 && total > 0 ? 10 * std::log10(energy / total) : -200;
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

// Levelled on renders with both SoundFonts (data/music/README.md): estimated
// from the notes, each song stays within 4 dB of the middle song, so a voice
// turned up or an instrument swapped for a much louder one shows here without
// rendering anything.
TEST_F(BundledSoundsTest, EverySongSitsNearTheLevelOfTheOthersWithBothSoundFonts) {
    for (const bool fluidr3 : {false, true}) {
        std::vector<std::pair<double, std::string>> levels;
        for (const char* song : SONGS) {
            ASSERT_EQ(streamOpenMember(stream, song), 1) << song;
            std::vector<uint8_t> bytes;
            for (int c = streamReadByte(stream); c >= 0; c = streamReadByte(stream)) {
                bytes.push_back(uint8_t(c));
            }
            streamCloseMember(stream);
            ASSERT_GE(bytes.size(), 22u) << song;
            std::string missing;
            levels.emplace_back(estimatedLevel(bytes, fluidr3, &missing), song);
            EXPECT_EQ(missing, "") << song << ": render these with both SoundFonts and add their loudness";
        }
        std::vector<std::pair<double, std::string>> sorted = levels;
        std::sort(sorted.begin(), sorted.end());
        const double middle = sorted[sorted.size() / 2].first;
        for (const auto& [level, song] : levels) {
            EXPECT_NEAR(level, middle, 4.0) << song << (fluidr3 ? " with FluidR3" : " with TimGM6mb");
        }
    }
}

} // namespace
