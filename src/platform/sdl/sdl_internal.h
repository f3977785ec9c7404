#pragma once
// Between the parts of the SDL backend: the audio part (sdl_audio.cpp) is
// started and ended by platformInit and platformShutdown.

int sdlAudioInit();
void sdlAudioShutdown();
