// Sound effects and music of the SDL backend, on SDL2_mixer.
//
// Effects: the WAV image is decoded from memory into a mixer chunk (any PCM
// layout a WAV may hold is converted to the device's format) and played on the
// one effect channel; a new effect halts the old one, and a chunk is freed only
// after its channel has been halted.
//
// Music: one FluidSynth synthesizer with a General MIDI SoundFont lives from
// platformMusicInit to platformMusicShutdown and renders into the mixer's
// music hook; a song is a FluidSynth player on the bytes of the MIDI file,
// repeating at its end. The synthesizer runs at half the device's rate, its
// samples doubled in the hook (sdl_music_rate.h), without reverb and chorus:
// the music costs well under half the processor it did and sounds the same
// (bench/README.md compares them). The hook runs on the audio thread, so
// everything it touches is guarded by musicLock.
//
// Without an audio device the game goes on in silence: effects are dropped and
// songs open and close as usual without being heard.

#include "platform/platform.h"
#include "platform/common/song_file.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_music_rate.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// A key's click has to start within a frame or two: 512 frames at 44.1 kHz
// is 11.6 ms of buffering.
constexpr int AUDIO_FREQUENCY = 44100;
constexpr int AUDIO_CHANNELS = 2;
constexpr int AUDIO_BUFFER_FRAMES = 512;
constexpr int EFFECT_CHANNEL = 0;
constexpr double MUSIC_GAIN = 0.5; // songs peak near 0.45, leaving room for the effects on top

// First one found wins; the small TimGM6mb keeps the memory of music low.
constexpr const char* SOUNDFONT_PATHS[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/soundfonts/default.sf2",
};

bool audioSubsystem = false; // SDL_INIT_AUDIO taken by us
bool deviceOpen = false;     // the mixer has a device
int deviceFrequency = AUDIO_FREQUENCY;

Mix_Chunk* effectChunk = nullptr;

// Music. The synthesizer and the player are shared with the hook thread.
std::mutex musicLock;
fluid_settings_t* musicSettings = nullptr;
fluid_synth_t* musicSynth = nullptr;
fluid_player_t* musicPlayer = nullptr; // the open song's player, null when silent
bool musicHooked = false;
bool musicStarted = false;
uint32_t nextSong = 1;
uint32_t openSong = 0; // 0 when no song is open
std::vector<uint8_t> songBytes;
// The synthesizer at half the device's rate, doubled on the way out; null
// when the device's rate is not one that halves well (then the synthesizer
// writes straight into the hook at the device's rate).
MusicRateDoubler* musicDoubler = nullptr;

// Whether the synthesizer can run at half a device rate.
bool halvesWell(int frequency) { return frequency >= 32000 && frequency % 2 == 0; }

void fluidQuiet(int, const char*, void*) {}

bool fileExists(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}


// Audio thread: the synthesizer's output is the music under the effects.
void musicHook(void*, Uint8* stream, int length) {
    std::lock_guard<std::mutex> guard(musicLock);
    const int frames = length / (AUDIO_CHANNELS * static_cast<int>(sizeof(int16_t)));
    if (musicSynth == nullptr || musicPlayer == nullptr || frames <= 0) {
        // No song: plain silence at once, without the tail of the last one.
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    if (musicDoubler != nullptr) {
        musicDoubler->write(reinterpret_cast<int16_t*>(stream), frames);
        return;
    }
    fluid_synth_write_s16(musicSynth, frames, stream, 0, AUDIO_CHANNELS, stream, 1, AUDIO_CHANNELS);
}

// Caller holds musicLock.
void dropPlayer() {
    if (musicPlayer != nullptr) {
        fluid_player_stop(musicPlayer);
        delete_fluid_player(musicPlayer);
        musicPlayer = nullptr;
    }
    if (musicSynth != nullptr) {
        fluid_synth_all_sounds_off(musicSynth, -1);
        fluid_synth_system_reset(musicSynth);
    }
    if (musicDoubler != nullptr) {
        musicDoubler->reset();
    }
}

void musicEnd() {
    if (musicHooked) {
        Mix_HookMusic(nullptr, nullptr); // waits for the hook to be out
        musicHooked = false;
    }
    {
        std::lock_guard<std::mutex> guard(musicLock);
        dropPlayer();
        openSong = 0;
        delete musicDoubler;
        musicDoubler = nullptr;
        if (musicSynth != nullptr) {
            delete_fluid_synth(musicSynth);
            musicSynth = nullptr;
        }
        if (musicSettings != nullptr) {
            delete_fluid_settings(musicSettings);
            musicSettings = nullptr;
        }
    }
    songBytes.clear();
    songBytes.shrink_to_fit();
    musicStarted = false;
}

} // namespace

int sdlAudioInit() {
    if (deviceOpen) {
        return 1;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return 1; // no audio at all: the game plays in silence
        }
        audioSubsystem = true;
    }
    // Exactly this format, converted by SDL where the device wants another,
    // so the synthesizer can write 16-bit stereo straight into the hook.
    if (Mix_OpenAudioDevice(AUDIO_FREQUENCY, AUDIO_S16SYS, AUDIO_CHANNELS, AUDIO_BUFFER_FRAMES, nullptr, 0) != 0) {
        return 1; // no device: silence
    }
    deviceOpen = true;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && frequency > 0) {
        deviceFrequency = frequency;
    }
    Mix_AllocateChannels(1);
    return 1;
}

void sdlAudioShutdown() {
    musicEnd();
    if (deviceOpen) {
        Mix_HaltChannel(-1);
        if (effectChunk != nullptr) {
            Mix_FreeChunk(effectChunk);
            effectChunk = nullptr;
        }
        Mix_CloseAudio();
        deviceOpen = false;
    }
    if (audioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem = false;
    }
}

// ---------------------------------------------------------------- effects

void platformSoundPlay(const uint8_t* wav, size_t length) {
    platformSoundStop();
    if (!deviceOpen || wav == nullptr || length == 0 || length > static_cast<size_t>(INT_MAX)) {
        return;
    }
    SDL_RWops* source = SDL_RWFromConstMem(wav, static_cast<int>(length));
    if (source == nullptr) {
        return;
    }
    // The chunk is a decoded copy: the image may go once this returns.
    effectChunk = Mix_LoadWAV_RW(source, 1);
    if (effectChunk == nullptr) {
        return;
    }
    if (Mix_PlayChannel(EFFECT_CHANNEL, effectChunk, 0) < 0) {
        Mix_FreeChunk(effectChunk);
        effectChunk = nullptr;
    }
}

void platformSoundStop() {
    if (!deviceOpen) {
        return;
    }
    Mix_HaltChannel(EFFECT_CHANNEL); // after this the mixer no longer reads the chunk
    if (effectChunk != nullptr) {
        Mix_FreeChunk(effectChunk);
        effectChunk = nullptr;
    }
}

// ---------------------------------------------------------------- music

int platformMusicInit() {
    if (musicStarted) {
        return 1;
    }
    musicStarted = true;
    nextSong = 1;
    openSong = 0;
    if (!deviceOpen) {
        return 1; // songs open and close silently
    }
    const char* soundFont = nullptr;
    for (const char* path : SOUNDFONT_PATHS) {
        if (fileExists(path)) {
            soundFont = path;
            break;
        }
    }
    if (soundFont == nullptr) {
        return 1; // no General MIDI SoundFont installed: silent songs
    }
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) {
        fluid_set_log_function(level, fluidQuiet, nullptr);
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) {
        return 1;
    }
    const bool halved = halvesWell(deviceFrequency);
    fluid_settings_setnum(settings, "synth.sample-rate",
                          static_cast<double>(halved ? deviceFrequency / 2 : deviceFrequency));
    fluid_settings_setnum(settings, "synth.gain", MUSIC_GAIN);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // The songs' reverb and chorus add next to nothing to what is heard (every
    // octave band of the title song within 0.1 dB, bench/README.md) and cost a
    // quarter of the synthesis.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    // The player follows the samples rendered, so songs keep time with the output.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr || fluid_synth_sfload(synth, soundFont, 1) == FLUID_FAILED) {
        if (synth != nullptr) {
            delete_fluid_synth(synth);
        }
        delete_fluid_settings(settings);
        return 1;
    }
    MusicRateDoubler* doubler = nullptr;
    if (halved) {
        doubler = new MusicRateDoubler([synth](float* stereo, int frames) {
            fluid_synth_write_float(synth, frames, stereo, 0, AUDIO_CHANNELS, stereo, 1, AUDIO_CHANNELS);
        });
    }
    {
        std::lock_guard<std::mutex> guard(musicLock);
        musicSettings = settings;
        musicSynth = synth;
        musicDoubler = doubler;
    }
    Mix_HookMusic(musicHook, nullptr);
    musicHooked = true;
    return 1;
}

uint32_t platformMusicOpen(const char* path) {
    if (!musicStarted || path == nullptr) {
        return 0;
    }
    // The song is read whole now, so the file may change or go while it plays.
    std::vector<uint8_t> bytes;
    if (!songFileRead(path, &bytes)) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(musicLock);
    dropPlayer();
    openSong = 0;
    if (musicSynth != nullptr) {
        fluid_player_t* player = new_fluid_player(musicSynth);
        if (player == nullptr || fluid_player_add_mem(player, bytes.data(), bytes.size()) != FLUID_OK) {
            if (player != nullptr) {
                delete_fluid_player(player);
            }
            return 0;
        }
        fluid_player_set_loop(player, -1); // songs repeat at their end
        musicPlayer = player;
    }
    songBytes = std::move(bytes);
    openSong = nextSong++;
    if (nextSong == 0) {
        nextSong = 1;
    }
    return openSong;
}

void platformMusicPrepare(uint32_t) {
    // The player is ready from the open on.
}

void platformMusicPlay(uint32_t song) {
    std::lock_guard<std::mutex> guard(musicLock);
    if (song == 0 || song != openSong || musicPlayer == nullptr) {
        return;
    }
    fluid_player_play(musicPlayer);
}

int platformMusicSongOpen() {
    std::lock_guard<std::mutex> guard(musicLock);
    return openSong != 0 ? 1 : 0;
}

void platformMusicClose(uint32_t song) {
    std::lock_guard<std::mutex> guard(musicLock);
    if (song == 0 || song != openSong) {
        return;
    }
    dropPlayer();
    openSong = 0;
}

int platformMusicShutdown() {
    musicEnd();
    return 1;
}
