// Sound effects and music of the headless backend. Nothing is heard: every
// effect played is kept as a copy of its bytes, every music call as a line of
// text, and every file opened as a song as the bytes it held when it was
// opened. Tests can make opens fail and the shutdown ask to be called again.

#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"
#include "platform/common/song_file.h"

#include <cstdio>
#include <string>

namespace {

std::vector<std::vector<uint8_t>> soundsPlayed;
int32_t soundStops = 0;

std::vector<std::string> musicCalls;
std::vector<std::vector<uint8_t>> musicFiles;
bool refuseOpen = false;
int32_t shutdownRetries = 0;
uint32_t nextSong = 1;
uint32_t openSong = 0; // 0 when no song is open

void recordCall(const char* verb, uint32_t song) {
    musicCalls.push_back(std::string(verb) + " " + std::to_string(song));
}

} // namespace

void headlessAudioReset() {
    soundsPlayed.clear();
    soundStops = 0;
    musicCalls.clear();
    musicFiles.clear();
    refuseOpen = false;
    shutdownRetries = 0;
    nextSong = 1;
    openSong = 0;
}

void platformSoundPlay(const uint8_t* wav, size_t length) {
    if (wav == nullptr) {
        soundsPlayed.emplace_back();
        return;
    }
    soundsPlayed.emplace_back(wav, wav + length);
}

void platformSoundStop() { ++soundStops; }

int platformMusicInit() {
    musicCalls.emplace_back("init");
    return 1;
}

// A file is a song when it can be read; a refused open is no song, and a
// successful one replaces a song still open, as a real player would.
uint32_t platformMusicOpen(const char* path) {
    const std::string name = path == nullptr ? std::string() : std::string(path);
    std::vector<uint8_t> bytes;
    uint32_t song = 0;
    if (!refuseOpen && path != nullptr && songFileReadBytes(path, &bytes)) {
        song = nextSong++;
        openSong = song;
        musicFiles.push_back(std::move(bytes));
    }
    musicCalls.push_back("open " + name + " -> " + std::to_string(song));
    return song;
}

void platformMusicPrepare(uint32_t song) { recordCall("prepare", song); }
void platformMusicPlay(uint32_t song) { recordCall("play", song); }
int platformMusicSongOpen() { return openSong != 0 ? 1 : 0; }

void platformMusicClose(uint32_t song) {
    recordCall("close", song);
    if (song == openSong) {
        openSong = 0;
    }
}

int platformMusicShutdown() {
    musicCalls.emplace_back("shutdown");
    if (shutdownRetries > 0) {
        --shutdownRetries;
        return 0;
    }
    openSong = 0;
    return 1;
}

const std::vector<std::vector<uint8_t>>& headlessSoundsPlayed() { return soundsPlayed; }
int32_t headlessSoundStops() { return soundStops; }
const std::vector<std::string>& headlessMusicCalls() { return musicCalls; }
const std::vector<std::vector<uint8_t>>& headlessMusicFilesOpened() { return musicFiles; }
void headlessMusicRefuseOpen(bool refuse) { refuseOpen = refuse; }
void headlessMusicShutdownRetries(int32_t count) { shutdownRetries = count < 0 ? 0 : count; }
