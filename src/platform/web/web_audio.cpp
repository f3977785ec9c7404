// Sound of the browser backend. Effects: the WAV image goes to the page,
// which plays it through Web Audio, cutting off the one still playing. Music:
// a song is the bytes of its MIDI file, played by the page's SoundFont
// synthesizer (FluidSynth for the web) and repeated at its end. Browsers start
// audio only after the player's first key or click; until then both are
// silent, and a song asked for earlier starts then.
#include "platform/common/song_file.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <vector>

// clang-format off
EM_JS(void, web_sound_play, (const uint8_t* wav, size_t length), { TavinePage.soundPlay(HEAPU8.slice(wav, wav + length)); });
EM_JS(void, web_sound_stop, (), { TavinePage.soundStop(); });
EM_JS(void, web_music_play, (const uint8_t* song, size_t length), { TavinePage.musicPlay(HEAPU8.slice(song, song + length)); });
EM_JS(void, web_music_stop, (), { TavinePage.musicStop(); });
// clang-format on

namespace {

uint32_t nextSong = 1;
uint32_t openSong = 0;
std::vector<uint8_t> songBytes;

} // namespace

void platformSoundPlay(const uint8_t* wav, size_t length) {
    if (wav == nullptr || length == 0) {
        return;
    }
    web_sound_play(wav, length);
}

void platformSoundStop() { web_sound_stop(); }

int platformMusicInit() { return 1; }

uint32_t platformMusicOpen(const char* path) {
    std::vector<uint8_t> bytes;
    if (path == nullptr || !songFileRead(path, &bytes)) {
        return 0;
    }
    if (openSong != 0) {
        web_music_stop();
    }
    songBytes = std::move(bytes);
    openSong = nextSong++;
    if (nextSong == 0) {
        nextSong = 1;
    }
    return openSong;
}

void platformMusicPrepare(uint32_t) {}

void platformMusicPlay(uint32_t song) {
    if (song != 0 && song == openSong) {
        web_music_play(songBytes.data(), songBytes.size());
    }
}

int platformMusicSongOpen() { return openSong != 0 ? 1 : 0; }

void platformMusicClose(uint32_t song) {
    if (song != 0 && song == openSong) {
        web_music_stop();
        openSong = 0;
        songBytes.clear();
    }
}

int platformMusicShutdown() {
    if (openSong != 0) {
        web_music_stop();
        openSong = 0;
        songBytes.clear();
    }
    return 1;
}
