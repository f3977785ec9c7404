#pragma once
// The progress file "sa": one byte in the working directory, the highest
// number of an opponent beaten in the story or in the staff battle. It is
// only ever raised, and every write replaces it atomically.

#include <cstdint>

// The stored value 0..255; -1 for an empty file. A missing file is created
// holding 0 (and 0 is returned, also when it cannot be created).
int32_t readProgress();
// Stores the value's low 8 bits when the value is higher than the stored one.
void raiseProgress(int32_t value);
