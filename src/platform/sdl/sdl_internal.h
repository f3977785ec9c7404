#pragma once
// Between the parts of the SDL backend: the audio part (sdl_audio.cpp) is
// started and ended by platformInit and platformShutdown; a termination
// signal (sdl_platform.cpp) ends the desktop's message box
// (sdl_message_box.cpp) that the game may be waiting on.

int sdlAudioInit();
void sdlAudioShutdown();

// From the signal handler (async-signal-safe): closes the desktop's message
// box that the game is waiting on, if any, so that the game can end.
void sdlEndDesktopMessageBox();
