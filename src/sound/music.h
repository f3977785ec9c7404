#pragma once
// Background music: one song at a time, copied out of its ".mgz" member into
// "temp.mid" in the working directory and handed to the music player.

#include "archive/member_stream.h"

void initMusic();
// Stops the current song, then plays the member; any failure leaves silence.
void playMusic(MemberStream* stream, const char* name);
void stopMusic();
void shutdownMusic();
