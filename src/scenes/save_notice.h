#pragma once
// Telling the player, at the moment it happens, that something of theirs
// could not be saved (or was set aside): a message box owned by the game
// window and the same words on standard error, saying what is kept, what is
// not, and why. The game goes on after the box.

#include "scenes/records.h"

#include <cstdint>

// Why a file could not be written, in words for the player, from the errno
// value its write left (0 when the platform could not say).
const char* saveFailureReason(int error);
// A won battle's progress could not be written: `kept` is the progress the
// file still holds (0 or less for none), `error` the errno of the write.
void saveNoticeProgressNotSaved(int32_t kept, int error);
// Progress that could not be written before has now been written.
void saveNoticeProgressSaved(int32_t value);
// What recordFight did with the records file, told when it did not simply
// write it (the fight not recorded, a damaged file set aside).
void saveNoticeRecords(const RecordsWriteOutcome* outcome);
