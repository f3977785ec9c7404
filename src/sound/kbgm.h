#pragma once
// The music player's seven calls, on the platform's music group.

#include <cstdint>

constexpr int32_t KBGM_NO_SONG = 4109;   // from KbgmStatus: no song is open
constexpr int32_t KBGM_NOT_DONE = 4100;  // from KbgmExit: call again

int32_t KbgmInit(int32_t a, int32_t b);
// 0 when the file was opened as a song and *handle written.
int32_t KbgmOpen(uint32_t* handle, const char* fileName);
int32_t KbgmPrepare(uint32_t handle, int32_t a, int32_t b);
int32_t KbgmPlay(uint32_t handle, int32_t a);
int32_t KbgmStatus();
int32_t KbgmClose(uint32_t handle);
int32_t KbgmExit();
