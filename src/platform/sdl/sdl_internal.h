#pragma once
#include <cstdint>
// Between the parts of the SDL backend: the audio part (sdl_audio.cpp) is
// started and ended by platformInit and platformShutdown; a termination
// signal (sdl_platform.cpp) ends the desktop's message box
// (sdl_message_box.cpp) that the game may be waiting on.

int sdlAudioInit();
void sdlAudioShutdown();

// From the signal handler (async-signal-safe): closes the desktop's message
// box that the game is waiting on, if any, so that the game can end.
void sdlEndDesktopMessageBox();

// The X connection beside SDL (sdl_x11_connection.cpp): a protocol error is
// logged, never the end of the game; and a wait of at most `timeout` ms for
// the next event that sends nothing to the window (1 with an event, else 0).
struct SDL_Window;
union SDL_Event;
void sdlInstallXErrorHandler();
int sdlWaitEvent(SDL_Window* window, SDL_Event* event, int32_t timeout);
