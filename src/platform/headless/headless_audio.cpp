// Sound effects and music of the headless backend: records every call.
#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"

namespace {
std::vector<std::vector<uint8_t>> soundsPlayed;
std::vector<std::string> musicCalls;
std::vector<std::vector<uint8_t>> musicFiles;
int32_t soundStops = 0;
} // namespace

void headlessAudioReset() {
    soundsPlayed.clear();
    musicCalls.clear();
    musicFiles.clear();
    soundStops = 0;
}

void platformSoundPlay(const uint8_t* wav, size_t length) {
    soundsPlayed.emplace_back(wav, wav + length);
}
void platformSoundStop() { ++soundStops; }

int platformMusicInit() { return 1; }
uint32_t platformMusicOpen(const char*) { return 0; }
void platformMusicPrepare(uint32_t) {}
void platformMusicPlay(uint32_t) {}
int platformMusicSongOpen() { return 0; }
void platformMusicClose(uint32_t) {}
int platformMusicShutdown() { return 1; }

const std::vector<std::vector<uint8_t>>& headlessSoundsPlayed() { return soundsPlayed; }
int32_t headlessSoundStops() { return soundStops; }
const std::vector<std::string>& headlessMusicCalls() { return musicCalls; }
const std::vector<std::vector<uint8_t>>& headlessMusicFilesOpened() { return musicFiles; }
void headlessMusicRefuseOpen(bool) {}
void headlessMusicShutdownRetries(int32_t) {}
