#pragma once
// The progress file "sa": one byte in the working directory, the highest
// number of an opponent beaten in the story or in the staff battle. It is
// only ever raised, and every write replaces it atomically.

#include <cstdint>

// The stored value 0..255; -1 for an empty file. A missing file is created
// holding 0 (and 0 is returned, also when it cannot be created). Progress won
// in this run in this folder that could not be written is written now when
// the file can take it (the player is told it is saved, and it is returned).
int32_t readProgress();
// Stores the value's low 8 bits when the value is higher than the stored one
// (or than progress of this run that could not be written before). 1 when the
// file holds it now, or nothing had to be written; 0 when it could not be
// written: the player has been told what is kept and why, and the value is
// kept in memory for the next write.
int32_t raiseProgress(int32_t value);
