// Background music: the order of the player's calls, the hand-over file
// "temp.mid" and what every failure leaves behind.

#include "sound/music.h"

#include "platform/headless/headless.h"
#include "sound/kbgm.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Opening with "rb" creates nothing, so asking whether the file is there cannot make it appear.
bool fileExists(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

// Songs of different lengths (what is inside does not matter to the hand-over).
std::string song(const std::string& tag, size_t length) {
    std::string bytes = "MThd" + tag;
    // Filling starts after the header, so length is the size of the whole image: song("title",
    // 5000) is 9 header bytes and 4991 filler bytes. The tag's length shifts the pattern, so
    // "title" and "battle" fillers differ at each shared index too. A length below the header's
    // gives the bare header.
    for (size_t i = bytes.size(); i < length; ++i) {
        bytes += char((i * 7 + tag.size()) & 0xFF);
    }
    return bytes;
}

struct MusicTest : ::testing::Test {
    void SetUp() override {
        headlessReset();
        titleSong = song("title", 5000);
        battleSong = song("battle", 12345);
        ASSERT_TRUE(writeArchive("wa", {{"01.mgz", titleSong}, {"battle1.mgz", battleSong}}));
        stream = streamCreate("wa");
        ASSERT_NE(stream, nullptr);
        // Puts the "init" at the head of the recorded calls that the tests compare against.
        initMusic();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after an ASSERT in SetUp has failed, and the stream may
        // still be null then.
        if (stream != nullptr) {
            streamDestroy(stream);
        }
        headlessReset();
    }
    // Bytes the headless player took in at its i-th successful open, counted from 0. An index past
    // the end gives an empty string, so a missing open fails the comparison instead of reading out
    // of range.
    std::string opened(size_t i) const {
        const auto& files = headlessMusicFilesOpened();
        return i < files.size() ? std::string(files[i].begin(), files[i].end()) : std::string();
    }
    TempDir dir;
    MemberStream* stream = nullptr;
    std::string titleSong;
    std::string battleSong;
};

TEST_F(MusicTest, ASongIsWrittenToTempMidThenOpenedPreparedAndPlayed) {
    playMusic(stream, "01.mgz");
    EXPECT_EQ(headlessMusicCalls(), (Calls{"init", "open temp.mid -> 1", "prepare 1", "play 1"}));
    EXPECT_EQ(opened(0), titleSong);
    // The file must stay on disk while the song plays; only a stop removes it.
    EXPECT_EQ(readBytesFromFile("temp.mid"), titleSong);
    EXPECT_EQ(KbgmStatus() == KBGM_NO_SONG, false);
}

TEST_F(MusicTest, StopClosesTheSongAndDeletesTheFile) {
    playMusic(stream, "01.mgz");
    stopMusic();
    EXPECT_EQ(headlessMusicCalls().back(), "close 1");
    EXPECT_FALSE(fileExists("temp.mid"));
    EXPECT_EQ(KbgmStatus(), KBGM_NO_SONG);
    // With nothing open a stop does nothing at all.
    const size_t calls = headlessMusicCalls().size();
    // Comparing the call count before and after shows that this second stop sends no further
    // close.
    stopMusic();
    EXPECT_EQ(headlessMusicCalls().size(), calls);
}

TEST_F(MusicTest, ANewSongReplacesTheOldAndTheSameSongRestarts) {
    playMusic(stream, "01.mgz");
    playMusic(stream, "battle1.mgz");
    playMusic(stream, "battle1.mgz");
    // Handles count up with each open, so every close can be matched to its song. Asking for the
    // song already playing takes no shortcut: handle 2 is closed and the same bytes are opened
    // again as handle 3.
    EXPECT_EQ(headlessMusicCalls(),
              (Calls{"init", "open temp.mid -> 1", "prepare 1", "play 1", "close 1", "open temp.mid -> 2",
                     "prepare 2", "play 2", "close 2", "open temp.mid -> 3", "prepare 3", "play 3"}));
    EXPECT_EQ(opened(0), titleSong);
    EXPECT_EQ(opened(1), battleSong);
    EXPECT_EQ(opened(2), battleSong);
    // The shorter file of the first song left nothing behind in the longer one, and back.
    playMusic(stream, "01.mgz");
    // The songs are 12345 and 5000 bytes long, so writing over the old file without cutting it
    // short would leave 7345 stale bytes at its end.
    EXPECT_EQ(readBytesFromFile("temp.mid"), titleSong);
}

// Each of these stops the song that plays and leaves silence.
struct SilenceCase {
    const char* what;
    bool nullStream;
    const char* member;
};

TEST_F(MusicTest, NullStreamOrMissingMemberStopsTheSongAndLeavesSilence) {
    for (const SilenceCase& c : {SilenceCase{"null stream", true, "01.mgz"},
                                 SilenceCase{"missing member", false, "ending.mgz"},
                                 SilenceCase{"null name", false, nullptr}}) {
        // Every round starts a real song first, so that there is one to close and a temp.mid to
        // delete.
        playMusic(stream, "battle1.mgz");
        const size_t before = headlessMusicCalls().size();
        playMusic(c.nullStream ? nullptr : stream, c.member);
        const Calls& calls = headlessMusicCalls();
        // Exactly one more call, the close checked next, also proves that no open was tried.
        ASSERT_EQ(calls.size(), before + 1) << c.what;
        // rfind with position 0 tests for a prefix; the handle after it is left open because it
        // grows from round to round.
        EXPECT_EQ(calls.back().rfind("close ", 0), 0u) << c.what;
        EXPECT_EQ(KbgmStatus(), KBGM_NO_SONG) << c.what;
        EXPECT_FALSE(fileExists("temp.mid")) << c.what;
    }
}

TEST_F(MusicTest, AFailedOpenLeavesTheFileOnDiskUntilTheNextSong) {
    headlessMusicRefuseOpen(true);
    playMusic(stream, "battle1.mgz");
    // The trailing 0 marks the refused open. Nothing is prepared or played after it.
    EXPECT_EQ(headlessMusicCalls().back(), "open temp.mid -> 0");
    EXPECT_EQ(KbgmStatus(), KBGM_NO_SONG);
    // The song is written out before the open is tried, which is why a refusal finds the file
    // complete.
    EXPECT_EQ(readBytesFromFile("temp.mid"), battleSong);
    // No song is open, so a stop leaves the file where it is.
    stopMusic();
    EXPECT_TRUE(fileExists("temp.mid"));
    headlessMusicRefuseOpen(false);
    playMusic(stream, "01.mgz");
    EXPECT_EQ(readBytesFromFile("temp.mid"), titleSong);
    stopMusic();
    EXPECT_FALSE(fileExists("temp.mid"));
}

TEST_F(MusicTest, ANewSongOverwritesAStaleTempMid) {
    // The stale file is far longer than the 5000-byte song, so leftover bytes at the end would
    // show up in what the player opened.
    ASSERT_TRUE(writeBytesToFile("temp.mid", std::string(100000, 'x')));
    playMusic(stream, "01.mgz");
    EXPECT_EQ(opened(0), titleSong);
}

TEST_F(MusicTest, ShutdownStopsTheSongThenRepeatsExitWhileItAsksTo) {
    playMusic(stream, "01.mgz");
    headlessMusicShutdownRetries(3);
    shutdownMusic();
    const Calls& calls = headlessMusicCalls();
    // Guards the next line, where end() - 5 needs at least five recorded calls.
    ASSERT_GE(calls.size(), 5u);
    // Three retries make four exit calls: the first three ask to be repeated and the fourth ends
    // the loop. The close comes ahead of them all.
    EXPECT_EQ(Calls(calls.end() - 5, calls.end()), (Calls{"close 1", "shutdown", "shutdown", "shutdown", "shutdown"}));
    EXPECT_FALSE(fileExists("temp.mid"));
}

TEST_F(MusicTest, ShutdownWithNoSongOnlyEndsThePlayer) {
    shutdownMusic();
    EXPECT_EQ(headlessMusicCalls(), (Calls{"init", "shutdown"}));
}

// The results the game relies on from the player's calls.
TEST_F(MusicTest, PlayerCallsGiveTheResultsTheGameReliesOn) {
    // An arbitrary value that the first open, if it wrote to the handle at all, would be expected
    // to change.
    uint32_t handle = 77;
    headlessMusicRefuseOpen(true);
    EXPECT_NE(KbgmOpen(&handle, "temp.mid"), 0);
    EXPECT_EQ(handle, 77u); // a failed open writes no handle
    headlessMusicRefuseOpen(false);
    ASSERT_TRUE(writeBytesToFile("temp.mid", titleSong));
    EXPECT_EQ(KbgmOpen(&handle, "temp.mid"), 0);
    // The refused open used up no number, so the first success still gets handle 1.
    EXPECT_EQ(handle, 1u);
    EXPECT_NE(KbgmStatus(), KBGM_NO_SONG);
    KbgmClose(handle);
    EXPECT_EQ(KbgmStatus(), KBGM_NO_SONG);
    headlessMusicShutdownRetries(1);
    // With one retry set, the first exit reports that it is not done and the second finishes.
    EXPECT_EQ(KbgmExit(), KBGM_NOT_DONE);
    EXPECT_NE(KbgmExit(), KBGM_NOT_DONE);
}

} // namespace
