#pragma once
// Between the music players of both backends: what counts as a song.

#include <cstdint>
#include <vector>

// The length in ticks of a standard MIDI file (its longest track), or 0 when
// it is no song the players can repeat.
int64_t songFileLength(const std::vector<uint8_t>& bytes);
// Reads a whole file into `bytes`, whatever it holds; true when it was read.
bool songFileReadBytes(const char* path, std::vector<uint8_t>* bytes);
// Reads a whole file into `bytes`; true when it was read and is a song.
bool songFileRead(const char* path, std::vector<uint8_t>* bytes);
