#pragma once
// Between the parts of the headless backend: the audio records live in
// headless_audio.cpp and are reset with the rest by headlessReset.

void headlessAudioReset();
