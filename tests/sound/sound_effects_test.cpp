// The battle scene's sound bank: loading slots whole from "wa", the sound
// option, cutting off the effect still playing, and releasing the bank.

#include "sound/sound_effects.h"

#include "platform/headless/headless.h"
#include "shell/settings.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A mono 16-bit WAV image of `samples` samples of a ramp, so every length and
// every byte value can be told apart.
std::string wavImage(int32_t samples) {
    // Both helpers put the lowest byte first by shifting, as RIFF wants, whatever the byte order
    // of the host.
    auto le32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    auto le16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    std::string data;
    for (int32_t i = 0; i < samples; ++i) {
        // The cast keeps the low 16 bits, so the ramp wraps around at 65536. Samples 0, 1 and 2
        // are 0, 977 and 1954, stored as the bytes 00 00, D1 03 and A2 07.
        data += le16(static_cast<uint16_t>(i * 977));
    }
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36. Ten samples are 20 data bytes, giving a size field of 56 and an
    // image of 64 bytes.
    std::string wav = "RIFF" + le32(36 + uint32_t(data.size())) + "WAVE";
    // After the chunk size come PCM, one channel, 22050 samples a second, 44100 bytes a second
    // (22050 times 2), 2 bytes a frame and 16 bits a sample.
    wav += "fmt " + le32(16) + le16(1) + le16(1) + le32(22050) + le32(44100) + le16(2) + le16(16);
    wav += "data" + le32(uint32_t(data.size())) + data;
    return wav;
}

// The index is the slot number, and images follows the same order, so slot i should hold
// images[i].
const char* const MEMBERS[SOUND_SLOT_COUNT] = {"type.wgz",    "miss.wgz",   "win.wgz",   "lose.wgz",
                                               "special.wgz", "attack.wgz", "damage.wgz"};

std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct SoundEffectsTest : ::testing::Test {
    void SetUp() override {
        headlessReset();
        // Settings outlive a single test, so they are reset on both sides; otherwise a sound
        // option left off would silence the tests that follow.
        settingsReset();
    }
    void TearDown() override {
        // Runs for every test, including those that loaded nothing or have already released the
        // bank, so a release must cope with empty slots.
        releaseSoundEffects(&bank);
        if (stream != nullptr) {
            streamDestroy(stream);
        }
        headlessReset();
        settingsReset();
    }
    // "wa" with the seven effects, each of its own length, then opened.
    void openSevenEffects() {
        std::vector<TarMember> members;
        for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) {
            // Sample counts run 10, 47, 84 and so on, which makes images of 64, 138 and 212 bytes.
            // No two slots share a length, so a mixed-up slot cannot pass.
            images.push_back(wavImage(10 + 37 * i));
            members.emplace_back(MEMBERS[i], images.back());
        }
        ASSERT_TRUE(writeArchive("wa", members));
        stream = streamCreate("wa");
        ASSERT_NE(stream, nullptr);
        for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) {
            loadSoundEffect(&bank, stream, i, MEMBERS[i]);
        }
    }
    TempDir dir;
    SoundBank bank{};
    MemberStream* stream = nullptr;
    std::vector<std::string> images;
};

TEST_F(SoundEffectsTest, SevenSlotsHoldTheirWholeMembers) {
    openSevenEffects();
    for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) {
        const SoundSlot& slot = bank.slots[i];
        ASSERT_NE(slot.data, nullptr) << MEMBERS[i];
        // The string is built from the pointer and the length, because the image contains zero
        // bytes that would end a C string early.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(slot.data), size_t(slot.length)), images[i]) << MEMBERS[i];
    }
}

TEST_F(SoundEffectsTest, PlayingASlotStopsTheOldEffectAndPlaysItsImage) {
    openSevenEffects();
    playSoundEffect(&bank, 5);
    ASSERT_EQ(headlessSoundsPlayed().size(), 1u);
    EXPECT_EQ(bytesOf(headlessSoundsPlayed()[0]), images[5]);
    // The stop is sent with every play, even this first one when no effect has been played yet.
    EXPECT_EQ(headlessSoundStops(), 1);
    // A second effect, and the same one again, each cut off what plays.
    playSoundEffect(&bank, 0);
    playSoundEffect(&bank, 0);
    ASSERT_EQ(headlessSoundsPlayed().size(), 3u);
    EXPECT_EQ(bytesOf(headlessSoundsPlayed()[1]), images[0]);
    EXPECT_EQ(bytesOf(headlessSoundsPlayed()[2]), images[0]);
    EXPECT_EQ(headlessSoundStops(), 3);
}

TEST_F(SoundEffectsTest, TheSoundOptionGatesEveryEffectAtOnce) {
    openSevenEffects();
    toggleOption(OPTION_SOUND);
    // Checks that the option starts on and that one toggle turned it off; without this the silence
    // below could have another cause.
    ASSERT_EQ(optionFlag(OPTION_SOUND), 0);
    playSoundEffect(&bank, 1);
    EXPECT_TRUE(headlessSoundsPlayed().empty());
    // With the option off, not even the stop goes out.
    EXPECT_EQ(headlessSoundStops(), 0);
    // Slots stay loaded while the option is off; switching it on is heard next time.
    toggleOption(OPTION_SOUND);
    playSoundEffect(&bank, 1);
    ASSERT_EQ(headlessSoundsPlayed().size(), 1u);
    EXPECT_EQ(bytesOf(headlessSoundsPlayed()[0]), images[1]);
}

TEST_F(SoundEffectsTest, MissingMemberOrStreamLeavesTheSlotEmptyAndSilent) {
    ASSERT_TRUE(writeArchive("wa", {{"type.wgz", wavImage(4)}}));
    stream = streamCreate("wa");
    ASSERT_NE(stream, nullptr);
    loadSoundEffect(&bank, stream, 1, "miss.wgz");
    // This member does exist in the archive, so the null stream alone keeps slot 2 empty.
    loadSoundEffect(&bank, nullptr, 2, "type.wgz");
    for (int32_t slot : {1, 2}) {
        EXPECT_EQ(bank.slots[slot].data, nullptr);
        EXPECT_EQ(bank.slots[slot].length, 0);
        // Playing an empty slot must return before the stop, or the stop count below would not be
        // 0.
        playSoundEffect(&bank, slot);
    }
    EXPECT_TRUE(headlessSoundsPlayed().empty());
    EXPECT_EQ(headlessSoundStops(), 0);
    // The stream still serves the member it holds after a failed open.
    loadSoundEffect(&bank, stream, 0, "type.wgz");
    // Four samples make 8 data bytes, so the length is 44 + 8 = 52.
    EXPECT_EQ(bank.slots[0].length, int32_t(wavImage(4).size()));
}

TEST_F(SoundEffectsTest, SlotNumbersOutsideTheBankDoNothing) {
    openSevenEffects();
    // One below the first slot, the first number past the last slot, and one far outside. The real
    // slots are all filled, so the silence cannot come from an empty bank.
    for (int32_t slot : {-1, SOUND_SLOT_COUNT, 1000}) {
        loadSoundEffect(&bank, stream, slot, "type.wgz");
        playSoundEffect(&bank, slot);
    }
    EXPECT_TRUE(headlessSoundsPlayed().empty());
}

// Lengths around every doubling of the buffer, and a long one.
TEST_F(SoundEffectsTest, MembersOfAnyLengthAreReadWhole) {
    std::vector<std::string> members;
    for (size_t length : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(32),
                          size_t(33), size_t(4095), size_t(4096), size_t(4097), size_t(300000)}) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) {
            // Adding the length shifts the pattern, so neighbours such as the 16- and 17-byte
            // members differ from their first byte on.
            bytes += char((i * 131 + length) & 0xFF);
        }
        members.push_back(bytes);
    }
    std::vector<TarMember> tar;
    for (size_t i = 0; i < members.size(); ++i) {
        tar.emplace_back("m" + std::to_string(i) + ".wgz", members[i]);
    }
    ASSERT_TRUE(writeArchive("wa", tar));
    stream = streamCreate("wa");
    ASSERT_NE(stream, nullptr);
    for (size_t i = 0; i < members.size(); ++i) {
        // Every member goes into the same slot, so from the second round on each load also has to
        // replace an earlier buffer, sometimes a shorter one.
        loadSoundEffect(&bank, stream, 3, ("m" + std::to_string(i) + ".wgz").c_str());
        const SoundSlot& slot = bank.slots[3];
        // Holds for the empty member too: a slot with length 0 but a buffer is loaded, while a
        // failed load leaves data null.
        ASSERT_NE(slot.data, nullptr) << members[i].size();
        EXPECT_EQ(std::string(reinterpret_cast<char*>(slot.data), size_t(slot.length)), members[i]);
        // 16, 32, 64, ...: the smallest such capacity that holds the member.
        int32_t capacity = 16;
        // A member that exactly fills the buffer does not make it grow: 16 bytes give 16, 17 give
        // 32, 4096 give 4096, 4097 give 8192 and 300000 give 524288.
        while (capacity < slot.length) {
            capacity *= 2;
        }
        EXPECT_EQ(slot.capacity, capacity) << members[i].size();
    }
}

TEST_F(SoundEffectsTest, ReleaseStopsTheEffectBeforeFreeingEverySlot) {
    openSevenEffects();
    playSoundEffect(&bank, 4);
    // Taken after the play, which sends a stop of its own, so that only the release's stop is
    // counted.
    const int32_t stopsBefore = headlessSoundStops();
    releaseSoundEffects(&bank);
    EXPECT_EQ(headlessSoundStops(), stopsBefore + 1);
    for (const SoundSlot& slot : bank.slots) {
        EXPECT_EQ(slot.data, nullptr);
        EXPECT_EQ(slot.length, 0);
    }
    playSoundEffect(&bank, 4);
    // Still the one effect from before the release; the emptied slot adds nothing.
    EXPECT_EQ(headlessSoundsPlayed().size(), 1u);
}

TEST_F(SoundEffectsTest, ReloadingAFilledSlotStopsThePlayerFirst) {
    openSevenEffects();
    playSoundEffect(&bank, 2);
    const int32_t stopsBefore = headlessSoundStops();
    loadSoundEffect(&bank, stream, 2, "lose.wgz");
    EXPECT_EQ(headlessSoundStops(), stopsBefore + 1);
    // Slot 2 held 212 bytes and "lose.wgz" has 286, so the new image must replace both the bytes
    // and the length.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bank.slots[2].data), size_t(bank.slots[2].length)), images[3]);
}

} // namespace
