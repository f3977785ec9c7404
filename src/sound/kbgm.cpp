// The music player's seven calls, carried out by the platform's music group.
// The game relies on three results only: 0 from a good open, KBGM_NO_SONG
// from the status when no song is open and KBGM_NOT_DONE from an exit that
// has to be called again. Everything else answers 0.

#include "sound/kbgm.h"

#include "platform/platform.h"

namespace {

constexpr int32_t KBGM_OK = 0;
constexpr int32_t KBGM_SONG_OPEN = 0;  // from KbgmStatus while a song is open
constexpr int32_t KBGM_NOT_A_SONG = 4101; // from KbgmOpen: the file could not be opened as a song

} // namespace

int32_t KbgmInit(int32_t, int32_t) {
    platformMusicInit();
    return KBGM_OK;
}

int32_t KbgmOpen(uint32_t* handle, const char* fileName) {
    if (handle == nullptr || fileName == nullptr) {
        return KBGM_NOT_A_SONG;
    }
    const uint32_t song = platformMusicOpen(fileName);
    if (song == 0) {
        return KBGM_NOT_A_SONG;
    }
    *handle = song;
    return KBGM_OK;
}

int32_t KbgmPrepare(uint32_t handle, int32_t, int32_t) {
    platformMusicPrepare(handle);
    return KBGM_OK;
}

int32_t KbgmPlay(uint32_t handle, int32_t) {
    platformMusicPlay(handle);
    return KBGM_OK;
}

int32_t KbgmStatus() { return platformMusicSongOpen() == 1 ? KBGM_SONG_OPEN : KBGM_NO_SONG; }

int32_t KbgmClose(uint32_t handle) {
    platformMusicClose(handle);
    return KBGM_OK;
}

int32_t KbgmExit() { return platformMusicShutdown() == 1 ? KBGM_OK : KBGM_NOT_DONE; }
