// The SDL backend heard through the disk driver: effects and songs reach the
// output, a new effect replaces the old, and stopping a song leaves silence.

#include "sdl_audio_fixture.h"

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "sound/music.h"
#include "support/tar_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace {

// Plays effects and songs in real time and judges them by what the disk driver appends to its
// file. A test notes written() as its starting offset, sleeps while the driver runs, then asks
// peakBetween for the loudest sample since then. A peak above LOUD counts as heard, far below the
// 20000 of a 16-bit square wave, while silence must be exactly 0. SdlMusicTest adds an archive of
// small songs and the music player; the last test runs without the disk driver.
constexpr int32_t LOUD = 1000;

using SdlAudioTest = DiskAudioTest;

// 16-bit and 8-bit images at two rates: all converted to the device's format.
TEST_F(SdlAudioTest, EffectsOfEveryPcmLayoutAreHeard) {
    for (const auto& [rate, bits] : {std::pair{22050, 16}, std::pair{44100, 16}, std::pair{11025, 8}}) {
        const std::string wav = squareWav(rate, bits, 440, 150);
        // The offset is taken before the effect starts, and the 250 ms wait outlasts its 150 ms,
        // so each layout is judged by its own samples.
        const size_t from = written();
        platformSoundPlay(reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
        sleepMilliseconds(250);
        EXPECT_GT(peakBetween(from), LOUD) << rate << " Hz " << bits << " bits";
    }
}

// The effect lasts 2000 ms and the test is over after about 310, so silence can only come from the
// stop, not from the effect running out.
TEST_F(SdlAudioTest, StoppingAnEffectSilencesIt) {
    const std::string wav = squareWav(22050, 16, 300, 2000);
    platformSoundPlay(reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    sleepMilliseconds(100);
    platformSoundStop();
    // Blocks mixed before the stop may still be on their way to the file; an offset taken at once
    // would count them as sound.
    sleepMilliseconds(60);
    const size_t from = written();
    sleepMilliseconds(150);
    EXPECT_EQ(peakBetween(from), 0);
}

TEST_F(SdlAudioTest, BrokenImagesAreIgnored) {
    const std::string wav = squareWav(22050, 16, 300, 100);
    // The header squareWav writes is 44 bytes long: these lengths give nothing, only "RIFF", part
    // of the fmt chunk, and a header one byte short.
    for (size_t cut : {size_t(0), size_t(4), size_t(30), size_t(43)}) {
        platformSoundPlay(reinterpret_cast<const uint8_t*>(wav.data()), cut);
    }
    platformSoundPlay(nullptr, 100);
    const size_t from = written();
    sleepMilliseconds(100);
    EXPECT_EQ(peakBetween(from), 0);
}

// Songs are only heard with a General MIDI SoundFont installed (timgm6mb-soundfont).
bool soundFontInstalled() {
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                             "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
        if (std::FILE* file = std::fopen(path, "rb")) {
            std::fclose(file);
            return true;
        }
    }
    return false;
}

struct SdlMusicTest : DiskAudioTest {
    void SetUp() override {
        // Skipping before DiskAudioTest::SetUp leaves the audio unopened. GoogleTest still calls
        // TearDown after a skip, which recognises it by the null stream.
        if (!soundFontInstalled()) {
            GTEST_SKIP() << "no General MIDI SoundFont installed";
        }
        DiskAudioTest::SetUp();
        const std::string chord = chordMidi(19, {60, 64, 67}, 400);
        // The cut drops the 4-byte end of track, the last 4-byte note-off and one byte of the
        // note-off before it, while the track header still gives the full length. The silent song
        // has no notes, so its events all fall on tick 0.
        ASSERT_TRUE(writeArchive("wa", {{"chord.mgz", chord},
                                        {"broken.mgz", std::string("not a song")},
                                        {"cut.mgz", chord.substr(0, chord.size() - 9)},
                                        {"silent.mgz", chordMidi(19, {}, 0)}}));
        stream = streamCreate("wa");
        ASSERT_NE(stream, nullptr);
        initMusic();
    }
    void TearDown() override {
        if (stream == nullptr) {
            return; // skipped
        }
        shutdownMusic();
        streamDestroy(stream);
        DiskAudioTest::TearDown();
    }
    MemberStream* stream = nullptr;
};

TEST_F(SdlMusicTest, ASongIsHeardAndSilenceFollowsStopMusic) {
    const size_t from = written();
    playMusic(stream, "chord.mgz");
    ASSERT_EQ(platformMusicSongOpen(), 1);
    sleepMilliseconds(300);
    EXPECT_GT(peakBetween(from), LOUD);
    stopMusic();
    EXPECT_EQ(platformMusicSongOpen(), 0);
    sleepMilliseconds(60);
    const size_t after = written();
    sleepMilliseconds(200);
    EXPECT_EQ(peakBetween(after), 0);
}

TEST_F(SdlMusicTest, SongsRepeatAtTheirEnd) {
    playMusic(stream, "chord.mgz"); // 400 ms long
    // Played once, the song would have ended 1100 ms before `end`. The 450 ms window is longer
    // than one 400 ms pass, so it meets the chord wherever the repeat stands.
    sleepMilliseconds(1500);
    const size_t end = written();
    sleepMilliseconds(450);
    EXPECT_GT(peakBetween(end), LOUD);
}

TEST_F(SdlMusicTest, AFileThatIsNoSongDoesNotOpen) {
    playMusic(stream, "broken.mgz");
    EXPECT_EQ(platformMusicSongOpen(), 0);
    const size_t from = written();
    sleepMilliseconds(100);
    EXPECT_EQ(peakBetween(from), 0);
}

// A song cut short in its archive, or one that lasts no time, would keep the
// player starting it again for ever; neither opens, and the game goes on.
TEST_F(SdlMusicTest, ASongCutShortOrWithoutLengthDoesNotOpen) {
    for (const char* name : {"cut.mgz", "silent.mgz"}) {
        SCOPED_TRACE(name);
        playMusic(stream, name);
        EXPECT_EQ(platformMusicSongOpen(), 0);
        sleepMilliseconds(50);
    }
    // A good song after the two refused ones shows that a refusal leaves the player usable.
    playMusic(stream, "chord.mgz");
    EXPECT_EQ(platformMusicSongOpen(), 1);
    stopMusic();
}

// Every song of the bundled game is one the player takes.
TEST_F(SdlMusicTest, EveryBundledSongOpens) {
    const std::string built = readBytesFromFile(std::string(TAVINE_DATA_DIR) + "/wa");
    if (built.empty()) {
        GTEST_SKIP() << "the game's data is not built";
    }
    ::writeBytesToFile("wa", built);
    MemberStream* bundled = streamCreate("wa");
    ASSERT_NE(bundled, nullptr);
    for (const char* name : {"01.mgz", "s00.mgz", "kuso.mgz", "battle1.mgz", "battle2.mgz",
                             "battle3.mgz", "battle4.mgz", "event_calm.mgz", "event_tense.mgz",
                             "event_comic.mgz", "ending.mgz"}) {
        SCOPED_TRACE(name);
        playMusic(bundled, name);
        EXPECT_EQ(platformMusicSongOpen(), 1);
    }
    stopMusic();
    streamDestroy(bundled);
}

TEST_F(SdlMusicTest, EffectsPlayOverMusic) {
    playMusic(stream, "chord.mgz");
    const std::string wav = squareWav(22050, 16, 880, 100);
    platformSoundPlay(reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    sleepMilliseconds(200);
    platformSoundStop();
    stopMusic();
    EXPECT_EQ(platformMusicSongOpen(), 0);
}

// Without an audio device the game goes on: songs open and close, effects are dropped.
TEST(SdlAudioWithoutDevice, SongsStillOpenAndCloseInSilence) {
    TempDir dir;
    // This setting stays for the whole process; DiskAudioTest::SetUp sets its own again, so the
    // order of tests does not matter. sdlAudioInit must return 1 even with no device to open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(sdlAudioInit(), 1);
    ASSERT_TRUE(writeArchive("wa", {{"chord.mgz", chordMidi(0, {60}, 200)}}));
    MemberStream* stream = streamCreate("wa");
    initMusic();
    const std::string wav = squareWav(22050, 16, 300, 100);
    platformSoundPlay(reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    playMusic(stream, "chord.mgz");
    EXPECT_EQ(platformMusicSongOpen(), 1);
    stopMusic();
    EXPECT_EQ(platformMusicSongOpen(), 0);
    shutdownMusic();
    streamDestroy(stream);
    sdlAudioShutdown();
}

} // namespace
