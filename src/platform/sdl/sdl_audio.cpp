// Sound effects and music of the SDL backend.
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

int sdlAudioInit() { return 1; }
void sdlAudioShutdown() {}

void platformSoundPlay(const uint8_t*, size_t) {}
void platformSoundStop() {}

int platformMusicInit() { return 1; }
uint32_t platformMusicOpen(const char*) { return 0; }
void platformMusicPrepare(uint32_t) {}
void platformMusicPlay(uint32_t) {}
int platformMusicSongOpen() { return 0; }
void platformMusicClose(uint32_t) {}
int platformMusicShutdown() { return 1; }
